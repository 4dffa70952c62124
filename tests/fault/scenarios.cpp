/*
 * Builds the table of scenarios the fault tests run. Each builder takes the folder before the
 * action and works out, without running the program, the folder and the text a successful run must
 * leave, then packs them with the keys to type. make_all feeds the builders an empty folder, two
 * base folders and variants with a file missing, damaged, stale or torn; all_scenarios builds the
 * table once and shares it.
 */
#include "scenarios.hpp"

#include "support/program_texts.hpp"
#include "support/records.hpp"

namespace fault {
namespace {

using support::bill_rec;
using support::customer_rec;

// Bills repeat the name and price of their customer, so bill1 and bill3 must agree with ann, and
// bill2 with bo.
const customer_rec ann{"Ann Lee", 1, 2.5f};
const customer_rec bo{"Bo Ng", 2, 7.3f};
const customer_rec cy{"Cy Dee", 3, 0.5f};
const bill_rec bill1{1, 1, "Ann Lee", 2.5f, 120};
const bill_rec bill2{2, 2, "Bo Ng", 7.3f, 100};
const bill_rec bill3{3, 1, "Ann Lee", 2.5f, 80};

template <class Rec>
std::string records(const std::vector<Rec>& recs) {
    std::string out;
    for (const Rec& r : recs) out += support::encode(r);
    return out;
}

const std::string three_customers = records<customer_rec>({ann, bo, cy});
const std::string three_bills = records<bill_rec>({bill1, bill2, bill3});
// What an append cut short by a crash leaves behind.
const std::string torn_tail = std::string("Dee\0\0\0\x07\x07\x07", 9);

// Integer division drops a partial last record: with a size of 40, 125 bytes give 125 / 40 * 40 =
// 120. A missing file counts as empty.
std::string whole_records(const file_map& files, const std::string& name, std::size_t size) {
    auto it = files.find(name);
    if (it == files.end()) return {};
    const std::string& bytes = it->second.bytes;
    return bytes.substr(0, bytes.size() / size * size);
}

// Applied to the expected folder only, so leftovers present before the run must be gone after it.
void drop_transients(file_map& files) {
    std::erase_if(files, [](const auto& entry) { return is_transient(entry.first); });
}

// Registration of "Dee Vo" at 9.5. The answers are chosen so that, should the
// action stop early, what is left of the input reads as invalid menu
// choices and changes nothing.
scenario add_customer(std::string name, file_map before, std::int32_t number) {
    const customer_rec added{"Dee Vo", number, 9.5f};
    file_map after = before;
    after["cust.txt"] =
        whole_records(before, "cust.txt", support::customer_size) + support::encode(added);
    after["cus.txt"] = std::to_string(number);
    drop_transients(after);
    // The values follow the field order of scenario. before is moved only here, once after has
    // been worked out from it.
    return {std::move(name),
            action::add_customer,
            std::move(before),
            "1\nDee Vo\n9.5\n",
            std::move(after),
            std::string(texts::added) + std::to_string(number),
            "cust.txt",
            "cus.txt",
            number};
}

// A bill for Bo Ng (customer 2) with 55 units.
scenario generate_bill(std::string name, file_map before, std::int32_t number) {
    // Name and price are fixed to bo's, so before must hold that customer as number 2.
    const bill_rec added{number, 2, "Bo Ng", 7.3f, 55};
    file_map after = before;
    after["bill1.txt"] =
        whole_records(before, "bill1.txt", support::bill_size) + support::encode(added);
    after["bi.txt"] = std::to_string(number);
    drop_transients(after);
    return {std::move(name),
            action::generate_bill,
            std::move(before),
            "2\n2\n55\n",
            std::move(after),
            std::string(texts::generated) + std::to_string(number),
            "bill1.txt",
            "bi.txt",
            number};
}

scenario bill_for_nobody(std::string name, file_map before) {
    // before is copied, not moved, because it also serves as the folder after: nothing may change.
    // The 0 says that no number is issued.
    return {std::move(name),
            action::generate_bill,
            before,
            "2\n9\n",
            before,
            std::string(texts::no_customer) + "9 exist.",
            "bill1.txt",
            "bi.txt",
            0};
}

scenario delete_bill(std::string name, file_map before, std::int32_t number) {
    file_map after = before;
    std::string kept;
    std::string confirmation;
    for (const bill_rec& b :
         support::bills_in(whole_records(before, "bill1.txt", support::bill_size))) {
        // No early exit: each bill of this number is dropped and adds its own confirmation, so
        // bills 1, 2, 3, 2 with number 2 keep 1 and 3 and expect the text twice.
        if (b.id == number) {
            confirmation += std::string(texts::deleted) + std::to_string(number) +
                            std::string(texts::deleted_end);
        } else {
            kept += support::encode(b);
        }
    }
    if (confirmation.empty()) {
        confirmation = std::string(texts::no_such_bill) + std::to_string(number) + "  exist.";
    }
    // Assigned even when nothing was kept, so a missing bill1.txt is expected to be there, empty,
    // after the run.
    after["bill1.txt"] = kept;
    drop_transients(after);
    return {std::move(name),
            action::delete_bill,
            std::move(before),
            "4\n" + std::to_string(number) + "\n",
            std::move(after),
            confirmation,
            "bill1.txt",
            "",
            0};
}

std::vector<scenario> make_all() {
    const file_map customers = {{"cust.txt", three_customers}, {"cus.txt", "3"}};
    file_map billed = customers;
    billed["bill1.txt"] = three_bills;
    billed["bi.txt"] = "3";
    auto with = [](file_map m, const std::string& name, const support::file_entry& entry) {
        m[name] = entry;
        return m;
    };
    auto without = [](file_map m, const std::string& name) {
        m.erase(name);
        return m;
    };
    const support::file_entry link = support::file_entry::link_to("victim");
    // The expected number is one above the larger of the counter and the highest record: counter
    // 41 over three customers gives 42, a missing or damaged counter gives 4, and bills 1 and 2
    // with counter 3 still give 4. Names become test names, so they must be unique.
    return {
        add_customer("RegisterInFreshFolder", {}, 1),
        add_customer("RegisterAfterThree", customers, 4),
        add_customer("RegisterWithCounterMissing", without(customers, "cus.txt"), 4),
        add_customer("RegisterWithCounterDamaged", with(customers, "cus.txt", "x9"), 4),
        add_customer("RegisterWithCounterAhead", with(customers, "cus.txt", "41"), 42),
        add_customer("RegisterAfterTornAppend",
                     with(customers, "cust.txt", three_customers + torn_tail), 4),
        add_customer("RegisterOverStaleCounterCopy", with(customers, "cus.txt.new", "99"), 4),
        generate_bill("FirstBill", customers, 1),
        generate_bill("BillAfterThree", billed, 4),
        generate_bill("BillWithCounterMissing", without(billed, "bi.txt"), 4),
        generate_bill("BillAfterTornAppend", with(billed, "bill1.txt", three_bills + torn_tail), 4),
        generate_bill("BillAfterDeletedHighest",
                      with(billed, "bill1.txt", records<bill_rec>({bill1, bill2})), 4),
        bill_for_nobody("BillForUnknownCustomer", billed),
        delete_bill("DeleteMiddleBill", billed, 2),
        delete_bill("DeleteLastBill", billed, 3),
        delete_bill("DeleteUnknownBill", billed, 9),
        delete_bill("DeleteTwoBillsOfOneNumber",
                    with(billed, "bill1.txt", records<bill_rec>({bill1, bill2, bill3, bill2})), 2),
        delete_bill("DeleteWithBillFileMissing", without(billed, "bill1.txt"), 2),
        delete_bill("DeleteAfterTornAppend", with(billed, "bill1.txt", three_bills + torn_tail), 2),
        delete_bill("DeleteOverStaleTemp", with(billed, "temp.txt", "left by a crash"), 2),
        delete_bill("DeleteOverPlantedLink",
                    with(with(billed, "temp.txt", link), "victim", "not yours"), 2),
    };
}

}  // namespace

// Built on the first call, which must come after this file's constants are initialised, since the
// builders read them.
const std::vector<scenario>& all_scenarios() {
    static const std::vector<scenario> scenarios = make_all();
    return scenarios;
}

}  // namespace fault
