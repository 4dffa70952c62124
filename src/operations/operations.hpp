// The four menu actions. Each does its own dialogue and its own file work,
// and opens and closes every file it needs within the call.
#pragma once

namespace operations {

void add_customer();
void generate_bill();
void display_bill();
void delete_bill();

}  // namespace operations
