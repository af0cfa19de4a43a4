#include "host/terminal/kitty_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(KittyCommand, Base64) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {std::string("\xff\x00\x10", 3), "/wAQ"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(host::base64(bytes), text) << text;
}

TEST(KittyCommand, ALongPayloadIsCutIntoChunksThatEachCarryAllTheKeys) {
    const std::string payload(4096 * 2 + 10, 'A');
    const std::string sent = host::kitty_command("a=f,i=1,q=2,r=2", payload);
    const std::string keys = "\x1b_Ga=f,i=1,q=2,r=2";
    EXPECT_EQ(sent, keys + ",m=1;" + std::string(4096, 'A') + "\x1b\\" + keys + ",m=1;" +
                        std::string(4096, 'A') + "\x1b\\" + keys + ",m=0;" + std::string(10, 'A') +
                        "\x1b\\");
    EXPECT_EQ(host::kitty_command("a=d,d=I,i=1,q=2", ""), "\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\");
}

}  // namespace
