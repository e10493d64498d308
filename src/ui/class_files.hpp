// The class files of the shared state through the gateway: Load and Save class of the loaded
// class, the record's operations on class files, and the start-up scan.
#pragma once

#include "record/class_store.hpp"
#include "ui/gateway.hpp"
#include "ui/gateway_disk.hpp"

namespace scoreloom::ui {

struct App;

// The class files as the record's operations take them, through the gateway: a file opened to be
// read at one place and read at another, every other step at Place::kOther. A class read with no
// students shows "NO RECORDS SHOWN FOR THIS CLASS" unless the summary averages or the list of
// subjects is being examined; a save hides the cursor first.
class GatewayClassFiles {
  public:
    GatewayClassFiles(App& app, Place open, Place read);
    GatewayClassFiles(const GatewayClassFiles&) = delete;
    GatewayClassFiles& operator=(const GatewayClassFiles&) = delete;

    record::ClassFiles& files() { return files_; }

  private:
    GatewayDisk disk_;
    GatewayLines lines_;
    record::ClassFiles files_;
};

// The grade history of an operation of the screens (record::HistoryRecording): every step it
// takes before the class files change runs through the gateway at the place given (a class file
// that is not there is an answer, not a failure), so that a full disk or a read-only history
// fails the operation on the recovery screens before any class file is touched; the marks of
// the changes landed go straight to the disk, whose failures no one needs to hear of.
class GatewayHistory {
  public:
    GatewayHistory(App& app, Place place);
    GatewayHistory(const GatewayHistory&) = delete;
    GatewayHistory& operator=(const GatewayHistory&) = delete;

    record::HistoryRecording& recording() { return recording_; }

  private:
    GatewayDisk disk_;
    record::HistoryRecording recording_;
};

// Replaces the record's content with the class file of the loaded slot: opened at
// Place::kLoadOpen, read at Place::kLoadRead.
void load_class(App& app);
// Rewrites the class file of the loaded slot from the record, the change recorded in the grade
// history first as made by SAVE DATA TO DISK (kSaved) or by a revision screen (kRevised).
void save_class(App& app, record::ChangeKind change = record::ChangeKind::kRevised);

// Builds the directory from the class files at start-up under the directory-build handler,
// renumbering them so that the occupied slots are 1 to the class count.
void scan_class_files(App& app);

// Finishes the committed set-up of the next marking period for the classes of the directory
// (record::finish_set_up), every step through the gateway at Place::kMarkingPeriod, a staged file
// or mark that is not there being no failure; the set-up is then no longer committed.
void finish_set_up(App& app);
// At start-up, before the scan: finishes the set-up that a mark on the disk commits, one that a
// crash or a kill cut off (record::finish_committed_set_up). Whatever fails is the armed
// handler's: with none armed, the program ends with its report and the staged files wait.
void finish_committed_set_up(App& app);

}  // namespace scoreloom::ui
