#pragma once
// The [settings] table of a project file: one key per field of the settings
// record, by the field's name, read and written through the record's field
// table so that the project file, its template and its documentation follow
// the record.
#include <string>

#include <toml++/toml.h>

#include "payload/settings_record.h"

namespace ax::axpack {

// Sets `PasswordDigest` from a password and `PasswordRequired` to 1.
inline constexpr char kPasswordKey[] = "password";

// The record of a new project: zero except for a few defaults that give a
// plain, working window (framed, playing, with sound and input).
const ProjectSettings& DefaultSettings();

// Reads the table into `settings`, which the caller starts from
// DefaultSettings(). Throws ax::Error naming the key, its line and the limit.
void ReadSettings(const toml::table& table, ProjectSettings& settings);

// "Name = value" lines for every field that differs from its default.
std::string SettingsToToml(const ProjectSettings& settings, bool withPlugInList);
// Every field, commented out, with its default and meaning (for `init`).
std::string SettingsTemplate();
// Every key as a Markdown table (for the documentation).
std::string SettingsMarkdown();

} // namespace ax::axpack
