// Load, Read, Save and Write class: the class record to and from its class file, through the
// gateway.
#pragma once

#include "record/class_file.hpp"
#include "shell/gateway.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

// Replaces the record's content with the class file of the loaded slot.
void load_class(shell::App& app);
// The reading steps of Load class on a file the caller has opened; reads are reported at place.
void read_class_file(shell::App& app, shell::Place place);
// Rewrites the class file of the loaded slot from the record.
void save_class(shell::App& app);
// The writing steps of Save class on a file the caller has created.
void write_class_file(shell::App& app);

// Lines of the open file, read through the gateway at a place.
class GatewayLines final : public record::LineSource {
  public:
    GatewayLines(shell::App& app, shell::Place place) : app_(app), place_(place) {}
    bool next(const std::function<void(std::string_view)>& parse) override;

  private:
    shell::App& app_;
    shell::Place place_;
};

}  // namespace scoreloom::classes
