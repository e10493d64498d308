// The controls shared by every report: the printing option bar, the status row, the keyboard
// poll with pause and abort, the printout of one job, finishing a report and the end bars.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/destination.hpp"
#include "ui/palette.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::reports {

// Rule on row 23; P AUSE, R ESUME, A BORT on row 25 from column 18; the cursor hidden.
void printing_option_bar(ui::App& app);
// "PRINTING" at row 12, column 37 in alert colours.
void printing_status(ui::App& app);

// Looks at the keyboard without waiting and takes one waiting key: P pauses until any key is
// pressed; true when the key was A (abort). Every other key is dropped.
bool poll_abort(ui::App& app);

// The report's job on the printer. Every operation goes through the gateway under the printer
// recovery; the job is opened by its first line and ended by end(). A printout left without end()
// (the report was abandoned) gives its job up.
class Printout {
  public:
    // While the printout lasts, a retry after a printer failure draws the printing controls again.
    explicit Printout(ui::App& app);
    ~Printout();
    Printout(const Printout&) = delete;
    Printout& operator=(const Printout&) = delete;

    // One line, ended by CR LF (and by the printer itself when it holds 80 characters).
    void line(std::string_view text = {});
    // A line of exactly 80 characters, which the printer ends by itself.
    void full_line(std::string_view text);
    void empty_lines(int n);
    // Ends the job; a job the printer did not take is reported before the report goes on.
    void end();

  private:
    ui::App& app_;
    bool ended_ = false;
};

// A line of text with items placed at their printer columns (1-based), blanks between them.
class PrintLine {
  public:
    PrintLine() { text_.reserve(80); }  // a printer line, grown once
    PrintLine& at(int column, std::string_view text);
    // A value field at a column: an over-wide value ("%" and its digits, which only a class file
    // written outside the program can hold) loses its trailing blanks and moves left as far as it
    // must to end in column 79, so that the line stays one printer line.
    PrintLine& field_at(int column, std::string_view text);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The start column of a centred subject: 40 - L/2, a half going to the even neighbour.
int centred_column(std::size_t length);

// Writes the completion message at row 12, column 34 ("REPORT CANCELLED" in alert colours, else
// "REPORT COMPLETED" in the given role), then blanks rows 23 to 25 with the cursor hidden.
void finish_report(ui::App& app, bool cancelled, ui::Role completed_role);

// The start of a report's screen: cleared and framed with the subject. A report that needs
// grades, for a class without assignments, shows the no-grades notice and the report end bar
// instead, and their destination is returned: nothing is printed. Otherwise the printing option
// bar is drawn and nothing is returned.
std::optional<ui::Dest> start_report(ui::App& app, bool needs_grades);

// A NOTHER CLASS / S UBMENU / M ENU on row 25 below a rule on row 24, and its key.
ui::Dest report_end_bar(ui::App& app);
// R OSTER / S UBMENU / M ENU on row 23 below a rule on row 22, and its key.
ui::Dest one_student_end_bar(ui::App& app);

}  // namespace scoreloom::reports
