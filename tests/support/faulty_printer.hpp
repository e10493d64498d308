// A printer that fails on purpose: the stand-in for a printer switched off or out of paper in
// tests.
#pragma once

#include <string_view>
#include <vector>

#include "platform/printer.hpp"

namespace scoreloom::testing {

class FaultyPrinter final : public platform::Printer {
  public:
    explicit FaultyPrinter(platform::Printer& inner) : inner_(inner) {}

    // The n-th print operation (counted from 1 over the printer's life) fails with the code and
    // reaches nothing; the ones after it succeed. With n = 0 every operation fails.
    void fail_print(int nth, int failure_code);
    // The same for the end of a job.
    void fail_end(int nth, int failure_code);
    // The n-th print operation ends as one whose wait a stop ended (platform::PrinterStopped)
    // and reaches nothing.
    void stop_print(int nth);
    void heal() { rules_.clear(); }

    int prints() const { return prints_; }
    int ends() const { return ends_; }

    void send(std::string_view bytes) override;
    void end_job() override;
    void drop_job() noexcept override { inner_.drop_job(); }

  private:
    struct Rule {
        bool end;
        int nth;
        int code;  // 0: a stop
    };
    void check(bool end, int count);

    platform::Printer& inner_;
    std::vector<Rule> rules_;
    int prints_ = 0;
    int ends_ = 0;
};

}  // namespace scoreloom::testing
