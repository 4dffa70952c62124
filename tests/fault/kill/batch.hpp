// A batch of menu actions for one run of the kill test, and the answers it
// gives to each prompt the program shows. The answers go by the prompt, so
// an action that ends early (a bill for an unknown customer) just moves the
// batch on to its next action.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kill_test {

struct action {
    enum kind_t { add_customer, generate_bill, display_bill, delete_bill } kind = add_customer;
    std::string name;        // add_customer
    std::string price_text;  // add_customer, as typed
    float price = 0;
    std::int32_t cid = 0;    // generate_bill, display_bill
    std::int32_t unit = 0;   // generate_bill
    std::int32_t bill = 0;   // display_bill, delete_bill

    std::string choice() const;
    // The answer to a prompt of this action; nothing for any other prompt.
    std::optional<std::string> answer(std::string_view prompt) const;
};

enum class prompt_kind { none, username, password, menu, action };

// Which prompt the output ends with, if it ends with one: the program waits
// for input only right after writing one of them.
prompt_kind waiting_at(std::string_view output, std::string_view& prompt);

struct known_numbers {
    std::vector<std::int32_t> customers;  // registered, as far as the test knows
    std::vector<std::int32_t> bills;      // stored and not deleted
};

// Two to six actions, drawn with the generator; names carry the trial
// number so every registration can be told apart.
std::vector<action> make_batch(std::mt19937& rng, int trial, const known_numbers& known);

}  // namespace kill_test
