#pragma once
// The names a JDE client writes into its logs: applications, business functions,
// tables and their columns, caches, events, users. Shared by both log kinds.

#include <span>
#include <string_view>

namespace sondar::gen {

struct Application {
    std::string_view program;  // P4210
    std::string_view form;     // P4210_W4210A
    std::string_view version;  // ZJDE0001
};

struct Table {
    std::string_view name;                      // F4211
    std::string_view schema;                    // PRODDTA
    std::string_view prefix;                    // SD: the two letters every column starts with
    std::span<const std::string_view> keys;     // column names without the prefix
    std::span<const std::string_view> columns;  // further columns
};

// A business-function parameter: its name and the kind of value it holds.
struct Parameter {
    std::string_view name;
    char kind;  // 'm' number, 's' string, 'c' character, 'j' Julian date
};

std::span<const Application> Applications();
std::span<const Table> Tables();
std::span<const std::string_view> BusinessFunctions();
std::span<const Parameter> Parameters();
std::span<const std::string_view> Events();
std::span<const std::string_view> Users();
std::span<const std::string_view> ThreadNames();
std::span<const std::string_view> SourceFiles();   // b4200310.c
std::span<const std::string_view> Words();         // upper-case values for strings
std::span<const std::string_view> JdbFunctions();  // JDB_ API names

}  // namespace sondar::gen
