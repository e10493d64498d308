// Fault injection in front of a printer.
#include "support/faulty_printer.hpp"

namespace scoreloom::testing {

// Keeps each injected failure as a rule until heal clears it; send and end_job advance their own
// counter before consulting the rules, so a failing call is counted but never reaches the inner
// printer.
void FaultyPrinter::fail_print(int nth, int failure_code) {
    rules_.push_back(Rule{false, nth, failure_code});
}

void FaultyPrinter::fail_end(int nth, int failure_code) {
    rules_.push_back(Rule{true, nth, failure_code});
}

void FaultyPrinter::stop_print(int nth) {
    rules_.push_back(Rule{false, nth, 0});
}

void FaultyPrinter::check(bool end, int count) {
    for (const Rule& r : rules_) {
        // The earliest matching rule decides.
        if (r.end != end || (r.nth != 0 && r.nth != count)) continue;
        if (r.code == 0) throw platform::PrinterStopped{};
        throw platform::PrinterFailure(r.code);
    }
}

void FaultyPrinter::send(std::string_view bytes) {
    check(false, ++prints_);
    inner_.send(bytes);
}

void FaultyPrinter::end_job() {
    check(true, ++ends_);
    inner_.end_job();
}

}  // namespace scoreloom::testing
