// The one parser of a running stream's requests, shared by every transport.
#include "ControlRequest.h"

#include <gtest/gtest.h>

#include <string>

using vexlink_cli::ControlRequest;
using vexlink_cli::kControlRequestMax;
using vexlink_cli::parseControlRequest;

TEST(ControlRequest, OnlyTheWholeWordWithAtMostOneLineEndIsARequest) {
    struct Case {
        std::string message;
        ControlRequest expected;
    };
    // Only the exact lower-case word, followed by nothing, one \n or one \r\n, is a request; a
    // second line end, a NUL byte, spaces, other case, a prefix and over-long messages, one of
    // them a megabyte, all give None.
    const Case cases[] = {
        {"center", ControlRequest::Center},
        {"center\n", ControlRequest::Center},
        {"center\r\n", ControlRequest::Center},
        {"pause", ControlRequest::Pause},
        {"pause\n", ControlRequest::Pause},
        {"pause center", ControlRequest::None},
        {"", ControlRequest::None},
        {"Center", ControlRequest::None},
        {" center", ControlRequest::None},
        {"center ", ControlRequest::None},
        {"center\n\n", ControlRequest::None},
        {std::string("center\0", 7), ControlRequest::None},
        {"centerx", ControlRequest::None},
        {"cent", ControlRequest::None},
        {"center" + std::string(kControlRequestMax, '\n'), ControlRequest::None},
        {std::string(1 << 20, 'c'), ControlRequest::None},
    };
    // The failure message shows at most 40 characters, as one case is a megabyte long.
    for (const Case& c : cases)
        EXPECT_EQ(parseControlRequest(c.message), c.expected) << c.message.substr(0, 40);
}
