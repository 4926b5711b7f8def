// The replaceable strings: one row per key, in the order patches rely on, and
// level-name tables that see a replaced text.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "d_strings.h"

TEST(Strings, TableRows)
{
  EXPECT_EQ(deh_numstrlookup, 315);
  std::set<std::string> keys;
  for (const deh_strs &row : deh_strlookup) {
    ASSERT_NE(row.ppstr, nullptr);
    ASSERT_NE(*row.ppstr, nullptr) << row.lookup;
    EXPECT_EQ(row.orig, nullptr) << row.lookup;
    EXPECT_TRUE(keys.insert(row.lookup).second) << row.lookup;
    // Texts reach printf-style code as messages: none may hold a conversion
    // but the quick save and load questions, which take the description.
    const char *conv = strchr(*row.ppstr, '%');
    if (!strcmp(row.lookup, "QSPROMPT") || !strcmp(row.lookup, "QLPROMPT")) {
      ASSERT_NE(conv, nullptr) << row.lookup;
      EXPECT_EQ(conv[1], 's');
      EXPECT_EQ(strchr(conv + 1, '%'), nullptr) << row.lookup;
    } else {
      EXPECT_EQ(conv, nullptr) << row.lookup;
    }
  }
  EXPECT_STREQ(deh_strlookup[0].lookup, "D_DEVSTR");
  EXPECT_STREQ(deh_strlookup[23].lookup, "EMPTYSTRING");
  EXPECT_STREQ(deh_strlookup[306].lookup, "SAVEGAMENAME");
  EXPECT_EQ(deh_strlookup[306].ppstr, &s_SAVEGAMENAME);
  EXPECT_STREQ(s_SAVEGAMENAME, "ostrel-savegame");
  for (const char *s : {s_STARTUP1, s_STARTUP2, s_STARTUP3, s_STARTUP4, s_STARTUP5})
    EXPECT_STREQ(s, "");
}

TEST(Strings, LevelNames)
{
  EXPECT_EQ(strncmp(*mapnames[0], "E1M1: ", 6), 0);
  EXPECT_EQ(strncmp(*mapnames[35], "E4M9: ", 6), 0);
  for (int i = 36; i < 45; i++)
    EXPECT_EQ(mapnames[i], mapnames[36]) << "one shared placeholder";
  EXPECT_EQ(strncmp(*mapnames2[32], "level 33: ", 10), 0);
  EXPECT_EQ(strncmp(*mapnamesp[31], "level 32: ", 10), 0);
  EXPECT_EQ(strncmp(*mapnamest[0], "level 1: ", 9), 0);

  // A replacement through the table reaches the level-name tables.
  const char *saved = s_HUSTR_E2M3;
  for (deh_strs &row : deh_strlookup)
    if (!strcmp(row.lookup, "HUSTR_E2M3"))
      *row.ppstr = "E2M3: Replaced";
  EXPECT_STREQ(*mapnames[9 + 2], "E2M3: Replaced");
  s_HUSTR_E2M3 = saved;
}
