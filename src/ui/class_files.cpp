// Load, Save and the start-up scan of the class files, each step through the gateway.
#include "ui/class_files.hpp"

#include "record/class_scan.hpp"
#include "record/next_period.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::ui {

GatewayClassFiles::GatewayClassFiles(App& app, Place open, Place read)
    : disk_(app, {.open = open}),
      lines_(app, read),
      files_{disk_, lines_,
             [&app] {
                 if (app.examine_selection != ExamineSelection::kSummaryAverages &&
                     app.examine_selection != ExamineSelection::kSubjects) {
                     clear_screen(app);
                     write_at(app, 12, 24, "NO RECORDS SHOWN FOR THIS CLASS");
                 }
             },
             [&app] { hide_cursor(app); }} {}

GatewayHistory::GatewayHistory(App& app, Place place)
    : disk_(app, {.probe = place, .open = place, .rest = place, .missing_is_an_answer = true}),
      recording_(disk_, app.files.disk()) {}

void load_class(App& app) {
    GatewayClassFiles files(app, Place::kLoadOpen, Place::kLoadRead);
    record::load_class(files.files(), app.record);
}

void save_class(App& app, record::ChangeKind change) {
    GatewayClassFiles files(app, Place::kOther, Place::kOther);
    GatewayHistory history(app, Place::kOther);
    files.files().history = &history.recording();
    files.files().change = change;
    record::save_class(files.files(), app.record);
}

void scan_class_files(App& app) {
    arm(app, Handler::kDirectoryBuild);
    app.directory.empty();
    app.record.subject.clear();
    // A class file that is not there is passed over: to the scan it is an answer (the handler
    // would only pass over it), which the disk gives without an exception.
    GatewayDisk disk(app, {.probe = Place::kDirectoryOpen, .missing_is_an_answer = true});
    record::renumber_class_files(disk,
                                 [&](const std::string& subject) { app.directory.add(subject); });
    app.record.subject.clear();
}

namespace {

constexpr DiskPlaces kSetUpPlaces{.probe = Place::kMarkingPeriod,
                                  .open = Place::kMarkingPeriod,
                                  .rest = Place::kMarkingPeriod,
                                  .missing_is_an_answer = true};

}  // namespace

void finish_set_up(App& app) {
    GatewayDisk disk(app, kSetUpPlaces);
    record::finish_set_up(disk, app.directory.count);
    app.set_up_committed = false;
}

void finish_committed_set_up(App& app) {
    GatewayDisk disk(app, kSetUpPlaces);
    GatewayLines lines(app, Place::kMarkingPeriod);
    record::finish_committed_set_up(disk, lines);
}

}  // namespace scoreloom::ui
