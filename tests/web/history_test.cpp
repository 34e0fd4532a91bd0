// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/history.h"

namespace corvan::web {
namespace {

// Checks the path from the engine's pass log to the history chart: the text is parsed into
// records, files are counted into them by time, and the records are drawn as SVG bars. The fixture
// fixes the time zone first, because the stamps in the log name none and the expected values are
// UTC seconds.
class WebHistory : public ::testing::Test {
 protected:
  // setenv alone is not enough: tzset makes the C library take up the new zone. The setting holds
  // for the whole process.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(WebHistory, ReadsThePassRecordsAsTheEngineWritesThem) {
  const std::string log =
      "Session started at 10:00:00 01 Jan 2027\n"
      "TOTAL bytes received    12345\n"
      "Average BPS            41\n"
      "Percent EFFICIENCY    87\n"
      "Uploads Made\n"
      "GREET.OUT as file 1A3\n"
      "Session closed at 10:05:00 01 Jan 2027\n"
      "\n"
      "Session started at garbage\n"  // not a record: skipped with what follows it
      "TOTAL bytes received 999\n"
      "Session started at 12:00:00 02 Jan 2027\n"
      "TOTAL bytes received      500\n";  // cut short by a crash
  const auto records = parsePassLog(log);
  ASSERT_EQ(records.size(), 2u);
  // 10:00:00 on 1 January 2027 in UTC; the closing line five minutes later gives the 300 seconds
  // below.
  EXPECT_EQ(records[0].start, 1798797600);
  EXPECT_EQ(records[0].end, 1798797600 + 300);
  // Still 12345: the 999 after the garbled start must not land in the record before it.
  EXPECT_EQ(records[0].bytes, 12345u);
  EXPECT_EQ(records[0].bps, 41);
  EXPECT_EQ(records[0].efficiency, 87);
  EXPECT_EQ(records[0].uploads, std::vector<std::string>{"GREET.OUT as file 1A3"});
  EXPECT_EQ(records[1].bytes, 500u);
  // With no closing line the end stays at the start, so the pass has no length but its bytes are
  // kept.
  EXPECT_EQ(records[1].end, records[1].start);
}

TEST_F(WebHistory, FilesCountedPerPassAndChartScaled) {
  std::vector<PassRecord> records(2);
  records[0].start = 1000;
  records[0].end = 1300;
  records[0].bytes = 100;
  records[1].start = 5000;
  records[1].end = 5600;
  records[1].bytes = 400;
  // A file belongs to a pass from its start to 60 seconds after its end, both included: 1000 to
  // 1360 for the first. So 999 and 1361 count nowhere, and 5100 falls to the second.
  countFiles(records, {999, 1000, 1200, 1360, 1361, 5100});
  EXPECT_EQ(records[0].files, 3);  // 1000, 1200 and 1360 (a minute's grace)
  EXPECT_EQ(records[1].files, 1);
  EXPECT_EQ(recordsSince(records, 2000).size(), 1u);

  const std::string svg = historySvg(records, HistoryValue::Bytes, "Bytes <per> pass");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("<title>Bytes &lt;per&gt; pass</title>"), std::string::npos);
  // The largest bar fills the plot (132 high), the other a quarter of it.
  EXPECT_NE(svg.find("height=\"132.0\""), std::string::npos);
  // Bars scale to the largest value: 100 of 400 bytes gives 132 / 4 = 33.
  EXPECT_NE(svg.find("height=\"33.0\""), std::string::npos);
  // With no records there is no largest value to scale by, and no bar is drawn.
  EXPECT_EQ(historySvg({}, HistoryValue::Files, "none").find("<rect"), std::string::npos);
}

}  // namespace
}  // namespace corvan::web
