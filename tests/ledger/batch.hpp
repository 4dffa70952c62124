// A batch of menu actions for one session of the program, and the answers
// it gives to each prompt the program shows. An action that ends before its
// last question (a bill for an unknown customer) ends a piped run there,
// with status 1: so such an action is only ever a batch's last, and typed
// ahead, the answers must know already where the dialogue stops.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace session_ledger {

struct action {
    enum kind_t { add_customer, generate_bill, display_bill, delete_bill } kind = add_customer;
    std::string name;        // add_customer
    std::string price_text;  // add_customer, as typed
    float price = 0;
    std::int32_t cid = 0;   // generate_bill, display_bill
    std::int32_t unit = 0;  // generate_bill
    std::int32_t bill = 0;  // display_bill, delete_bill

    bool operator==(const action&) const = default;

    std::string choice() const;
    // The answer to a prompt of this action; nothing for any other prompt.
    std::optional<std::string> answer(std::string_view prompt) const;
    // The choice and every answer, typed before the program asks for them.
    // A bill for a customer who is not registered ends at the customer
    // number.
    std::string typed_ahead(bool customer_registered) const;
};

// A number no batch ever issues, for the actions that must find nothing.
inline constexpr std::int32_t unused_number = 999999;

enum class prompt_kind { none, username, password, menu, action };

// Which prompt the output ends with, if it ends with one: the program waits
// for input only right after writing one of them.
prompt_kind waiting_at(std::string_view output, std::string_view& prompt);

struct known_numbers {
    std::vector<std::int32_t> customers;  // registered, as far as the test knows
    std::vector<std::int32_t> bills;      // stored and not deleted
};

// Registrations named tag + " c" + index, so that every registration can
// be told apart: the tag must be new to the folder.
action registration(std::mt19937& rng, const std::string& tag, int index);

// Every answer of a session that types them all before it is asked: the
// login's, each action's, and the exit. A bill for a customer who is not
// among the known ends at the customer number.
std::string typed_ahead(const std::string& login_keys, const std::vector<action>& batch,
                        const known_numbers& known);

// The status a piped session of the batch ends with when nothing kills it:
// 1 when an action ends before its last question, 0 otherwise.
int ending_status(const std::vector<action>& batch, const known_numbers& known);

// Two to six actions, drawn with the generator, on the numbers known. Only
// with may_stop can the last be one that stops the run (a bill for nobody).
std::vector<action> make_batch(std::mt19937& rng, const std::string& tag,
                               const known_numbers& known, bool may_stop = true);

}  // namespace session_ledger
