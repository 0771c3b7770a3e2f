// The one table of port names, through the command line: --port keeps a name as the library
// spells it and refuses every other; the port map's commands take the names with a port id.
#include "Options.h"
#include "PortNameTable.h"

#include <gtest/gtest.h>

using namespace vexlink_cli;

TEST(PortNameTable, TheCommandLineTakesTheLibrarysNames) {
    for (const auto& row : vexlink_test::readPortNameTable(VEXLINK_TEST_DATA_DIR "/port-names.tsv")) {
        SCOPED_TRACE("'" + row.name + "'");
        const ParseResult read = parseCommandLine({"read", "--port", row.name});
        if (row.spelt.empty()) {
            ASSERT_TRUE(std::holds_alternative<UsageError>(read));
            EXPECT_NE(std::get<UsageError>(read).message.find("--port"), std::string::npos)
                << std::get<UsageError>(read).message;
        } else {
            ASSERT_TRUE(std::holds_alternative<Options>(read));
            EXPECT_EQ(std::get<Options>(read).port, row.spelt);
        }
        const ParseResult unset = parseCommandLine({"ports", "unset", row.name});
        if (row.portId == 0) {
            EXPECT_TRUE(std::holds_alternative<UsageError>(unset));
        } else {
            ASSERT_TRUE(std::holds_alternative<Options>(unset));
            EXPECT_EQ(std::get<Options>(unset).ports.com, row.portId);
        }
    }
}
