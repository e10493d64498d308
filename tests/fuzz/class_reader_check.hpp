// The properties every byte string must keep when the class file reader takes it in.
#pragma once

#include <filesystem>
#include <string>

namespace scoreloom::testing {

// Reads the bytes as a class file, as a listed subject and as a copied roster. Whatever is
// accepted must lie within the record's limits and must read back the same after it is written
// again. Aborts on a broken property; refusals are fine.
void check_class_bytes(const std::filesystem::path& work_dir, const std::string& bytes);

}  // namespace scoreloom::testing
