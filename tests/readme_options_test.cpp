// The README against the code: every engine option it names is one the
// engine's code looks up, and every path it names exists, so the front page
// cannot drift from what the engine does.
//
// The engine keeps no list of its options: each look-up names its option as
// a string literal ("-iwad") passed to M_CheckParm or kept in a table the
// look-ups walk. So the options the code knows are the whole string literals
// of the form "-name" in src/, comments left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

bool IsOptionName(const std::string &s)
{
  static const std::regex option("-[a-z][a-z0-9_-]*");
  return std::regex_match(s, option) && s.back() != '-';
}

// The string literals of one C++ source text, comments skipped. Character
// literals are skipped whole so that '"' opens nothing; raw strings are not
// used for options and are read as plain ones, which is enough here.
std::vector<std::string> StringLiterals(const std::string &text)
{
  std::vector<std::string> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n')
        i++;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '"' || c == '\'') {
      std::string lit;
      i++;
      while (i < n && text[i] != c) {
        if (text[i] == '\\' && i + 1 < n)
          lit += text[i++];
        lit += text[i++];
      }
      i++;
      if (c == '"')
        out.push_back(lit);
    } else {
      i++;
    }
  }
  return out;
}

const std::set<std::string> &CodeOptions(void)
{
  static std::set<std::string> options;
  if (options.empty()) {
    for (const auto &entry : fs::recursive_directory_iterator(fs::path(OSTREL_SOURCE_DIR) / "src")) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
        continue;
      for (const std::string &lit : StringLiterals(ReadFileText(entry.path().string())))
        if (IsOptionName(lit))
          options.insert(lit);
    }
  }
  return options;
}

const std::string &Readme(void)
{
  static const std::string text = ReadFileText(std::string(OSTREL_SOURCE_DIR) + "/README.md");
  return text;
}

// The options named in double quotes in a piece of README text: a quoted text
// that begins with an option name ("-iwad", "-deltaserve 0.0.0.0:10666").
std::vector<std::string> QuotedOptions(const std::string &text)
{
  static const std::regex quoted("\"(-[a-z][a-z0-9_-]*)[\"\\s]");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
    if (IsOptionName((*it)[1]))
      out.push_back((*it)[1]);
  return out;
}

// The first cells of the rows of the table under "## Options".
std::vector<std::string> OptionTableCells(void)
{
  std::vector<std::string> cells;
  bool in_section = false;
  for (const std::string &line : SplitLines(Readme())) {
    if (line.rfind("## ", 0) == 0) {
      in_section = line == "## Options";
      continue;
    }
    if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| ---", 0) == 0 || line == "| Option | What it does |")
      continue;
    size_t bar = line.find(" | ", 1);
    // An escaped bar ("\|") belongs to the cell.
    while (bar != std::string::npos && line[bar - 1] == '\\')
      bar = line.find(" | ", bar + 1);
    cells.push_back(line.substr(2, bar == std::string::npos ? std::string::npos : bar - 2));
  }
  return cells;
}

TEST(Readme, EveryOptionOfTheTableIsOneTheEngineLooksUp)
{
  const std::vector<std::string> cells = OptionTableCells();
  ASSERT_FALSE(cells.empty()) << "no option table under \"## Options\" in README.md";
  for (const std::string &cell : cells) {
    const std::vector<std::string> named = QuotedOptions(cell + " ");
    EXPECT_FALSE(named.empty()) << "a row of the option table names no option: " << cell;
    for (const std::string &option : named)
      EXPECT_TRUE(CodeOptions().count(option)) << option << " (option table) is looked up nowhere in src/";
  }
}

TEST(Readme, EveryOptionItQuotesOrRunsTheEngineWithIsOneTheEngineLooksUp)
{
  for (const std::string &option : QuotedOptions(Readme()))
    EXPECT_TRUE(CodeOptions().count(option)) << option << " (quoted in README.md) is looked up nowhere in src/";

  // The engine's own command lines among the commands: the words after the
  // program that begin with "-". Other programs (the benchmarks, the tools)
  // have options of their own.
  static const std::regex engine("^    (?:.*&& )?(?:build/ostrel|scripts/run\\.sh)(\\s.*)?$");
  int commands = 0;
  for (const std::string &line : SplitLines(Readme())) {
    std::smatch m;
    if (!std::regex_match(line, m, engine))
      continue;
    commands++;
    std::istringstream words(m[1].str());
    for (std::string word; words >> word;) {
      if (IsOptionName(word)) {
        EXPECT_TRUE(CodeOptions().count(word)) << word << " in \"" << line << "\" is looked up nowhere in src/";
      }
    }
  }
  EXPECT_GT(commands, 0) << "README.md gives no engine command";
}

// Source paths are looked up in the source tree; "build/..." paths (the
// engine, the data files, the benchmarks and tools) in this build's folder,
// which the whole build has filled before the suite runs.
TEST(Readme, EveryPathItNamesExists)
{
  static const std::regex path("(?:^|[\\s`(])((src|tests|tools|scripts|build)/[A-Za-z0-9_./-]*)");
  const std::string &text = Readme();
  for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
    std::string p = (*it)[1];
    const size_t after = it->position(1) + p.size();
    // Paths with a placeholder ("tests/<module>_test.cpp") name a kind of file.
    if (after < text.size() && (text[after] == '<' || text[after] == '$' || text[after] == '*'))
      continue;
    while (!p.empty() && (p.back() == '.' || p.back() == ','))
      p.pop_back();
    const fs::path where = (*it)[2] == "build" ? fs::path(OSTREL_BUILD_DIR) / p.substr(6)
                                               : fs::path(OSTREL_SOURCE_DIR) / p;
    EXPECT_TRUE(fs::exists(where)) << p << " (named in README.md) does not exist: " << where;
  }
}

// The checks above are only as good as the scan of the sources.
TEST(Readme, TheSourceScanSeesLiteralsAndSkipsComments)
{
  const std::vector<std::string> lits = StringLiterals(
      "int p = M_CheckParm(\"-iwad\"); // \"-gone\"\n"
      "/* \"-old\" */ char q = '\"'; const char *s = \"a \\\"-x\\\" b\";\n"
      "static const char *t[] = {\"-file\", \"-TVZHUD-\"};\n");
  std::set<std::string> options;
  for (const std::string &lit : lits)
    if (IsOptionName(lit))
      options.insert(lit);
  EXPECT_EQ(options, (std::set<std::string>{"-iwad", "-file"}));
  EXPECT_TRUE(CodeOptions().count("-iwad"));
  EXPECT_TRUE(CodeOptions().count("-deltaserve"));
  EXPECT_FALSE(CodeOptions().count("-no-such-option"));
}

}  // namespace
