/*
 * Draws random menu actions from a seeded generator and turns them into the input lines for one
 * session. The input can be produced in two ways: prompt by prompt, where waiting_at finds the
 * prompt the output ends with and answer supplies its line, or all at once through typed_ahead.
 * Both go by the same prompt table. The known numbers are only read, so a batch never refers to a
 * customer it registers itself.
 */
#include "ledger/batch.hpp"

#include <algorithm>
#include <array>

#include "support/program_texts.hpp"

namespace session_ledger {
namespace {

struct prompt_text {
    std::string_view text;
    prompt_kind kind;
};

// Order matters: answer and the dialogue table pick entries 3 to 8 by position, so a prompt
// inserted before them shifts every answer.
constexpr std::array<prompt_text, 9> prompts = {{
    {texts::user_prompt, prompt_kind::username},
    {texts::password_prompt, prompt_kind::password},
    {texts::menu, prompt_kind::menu},
    {texts::name_prompt, prompt_kind::action},
    {texts::price_prompt, prompt_kind::action},
    {texts::customer_prompt, prompt_kind::action},
    {texts::units_prompt, prompt_kind::action},
    {texts::show_prompt, prompt_kind::action},
    {texts::delete_prompt, prompt_kind::action},
}};

struct price {
    const char* text;
    float value;
};
constexpr std::array<price, 4> prices = {
    {{"2.5", 2.5f}, {"7.3", 7.3f}, {"0.25", 0.25f}, {"12", 12.0f}}};

// The list must not be empty: size() - 1 would wrap around to the largest index.
template <class T>
T pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

}  // namespace

// The enumerators follow the menu's order from 1, so add_customer (0) types "1" and delete_bill
// (3) types "4".
std::string action::choice() const {
    return std::to_string(static_cast<int>(kind) + 1) + "\n";
}

std::optional<std::string> action::answer(std::string_view prompt) const {
    auto line = [](auto value) { return std::to_string(value) + "\n"; };
    if (kind == add_customer && prompt == prompts[3].text) return name + "\n";
    if (kind == add_customer && prompt == prompts[4].text) return price_text + "\n";
    if ((kind == generate_bill || kind == display_bill) && prompt == prompts[5].text)
        return line(cid);
    if (kind == generate_bill && prompt == prompts[6].text) return line(unit);
    if (kind == display_bill && prompt == prompts[7].text) return line(bill);
    if (kind == delete_bill && prompt == prompts[8].text) return line(bill);
    return std::nullopt;
}

std::string action::typed_ahead(bool customer_registered) const {
    // The prompts of each action, in the order the dialogue shows them.
    static constexpr std::array<std::array<std::string_view, 2>, 4> dialogue = {{
        {prompts[3].text, prompts[4].text},
        {prompts[5].text, prompts[6].text},
        {prompts[5].text, prompts[7].text},
        {prompts[8].text, {}},
    }};
    std::string keys = choice();
    for (std::string_view prompt : dialogue[static_cast<std::size_t>(kind)]) {
        if (prompt.empty()) break;
        // For customer 7 and 30 units the keys are "2", "7", "30" on separate lines; if 7 is not
        // registered they stop after "7".
        if (kind == generate_bill && prompt == prompts[6].text && !customer_registered) break;
        keys += *answer(prompt);
    }
    return keys;
}

namespace {

bool is_known_customer(const known_numbers& known, std::int32_t cid) {
    return std::find(known.customers.begin(), known.customers.end(), cid) != known.customers.end();
}

}  // namespace

std::string typed_ahead(const std::string& login_keys, const std::vector<action>& batch,
                        const known_numbers& known) {
    std::string keys = login_keys;
    // Registrations and deletions leave cid at 0, but the flag only matters for generate_bill.
    for (const action& a : batch) keys += a.typed_ahead(is_known_customer(known, a.cid));
    return keys + "5\n";
}

int ending_status(const std::vector<action>& batch, const known_numbers& known) {
    for (const action& a : batch) {
        // Showing a bill for an unknown customer does not count; only generating one stops the
        // run.
        if (a.kind == action::generate_bill && !is_known_customer(known, a.cid)) return 1;
    }
    return 0;
}

// When no prompt matches, the caller's prompt keeps its old value.
prompt_kind waiting_at(std::string_view output, std::string_view& prompt) {
    for (const prompt_text& p : prompts) {
        if (output.ends_with(p.text)) {
            prompt = p.text;
            return p.kind;
        }
    }
    return prompt_kind::none;
}

action registration(std::mt19937& rng, const std::string& tag, int index) {
    action a;
    a.kind = action::add_customer;
    a.name = tag + " c" + std::to_string(index);
    const price& p = prices[std::uniform_int_distribution<std::size_t>(0, prices.size() - 1)(rng)];
    a.price_text = p.text;
    a.price = p.value;
    return a;
}

std::vector<action> make_batch(std::mt19937& rng, const std::string& tag,
                               const known_numbers& known, bool may_stop) {
    std::vector<action> batch;
    int size = std::uniform_int_distribution<int>(2, 6)(rng);
    for (int i = 0; i < size; ++i) {
        action a;
        int roll = std::uniform_int_distribution<int>(0, 99)(rng);
        // With no customers known every roll registers one, which also keeps pick from an empty
        // list below.
        if (roll < 35 || known.customers.empty()) {
            a = registration(rng, tag, i);
        } else if (roll < 70) {
            a.kind = action::generate_bill;
            const bool last = i + 1 == size;
            // Rolls 66 to 69 give the unused number, but only in the last place and with may_stop;
            // a roll of 67 earlier in the batch picks a known customer.
            a.cid = roll < 66 || !last || !may_stop ? pick(rng, known.customers) : unused_number;
            a.unit = std::uniform_int_distribution<std::int32_t>(0, 500)(rng);
            if (a.cid == unused_number) a.unit = 0;  // never asked for
        } else if (roll < 80) {
            a.kind = action::display_bill;
            a.cid = pick(rng, known.customers);
            a.bill = known.bills.empty() ? unused_number : pick(rng, known.bills);
        } else {
            a.kind = action::delete_bill;
            // Rolls 96 to 99 try a bill that does not exist even when some are known. Picks are
            // independent, so one batch may delete the same bill twice.
            a.bill = known.bills.empty() || roll > 95 ? unused_number : pick(rng, known.bills);
        }
        batch.push_back(a);
    }
    return batch;
}

}  // namespace session_ledger
