// The four menu actions. Each does its own dialogue and its own file work,
// and opens and closes every file it needs within the call. The menu calls
// them as they are, over the program's standard input and output; each
// speaks through the session it is given.
#pragma once

#include "console/session.hpp"

namespace operations {

void add_customer(const console::session& dialogue);
void generate_bill(const console::session& dialogue);
void display_bill(const console::session& dialogue);
void delete_bill(const console::session& dialogue);

inline void add_customer() {
    add_customer(console::standard_session());
}
inline void generate_bill() {
    generate_bill(console::standard_session());
}
inline void display_bill() {
    display_bill(console::standard_session());
}
inline void delete_bill() {
    delete_bill(console::standard_session());
}

}  // namespace operations
