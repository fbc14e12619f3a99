// The rules of the Internet setup that need no system: the agent program
// made from the stub's own file, the download question and the package's
// address and path.
#include <gtest/gtest.h>

#include <string>

#include "pack_test_util.h"
#include "package/package_reader.h"
#include "setup/internet_setup.h"

namespace kv {
namespace {

using testing::FakePe;
using testing::Get32;
using testing::HandPackage;
using testing::Put32;
using testing::SampleTrailer;

constexpr size_t kStub = 2048;

// An Internet setup's file: stub, headers, trailer; with `signature`
// bytes appended after the end recorded in the DOS header.
std::string InternetStub(size_t signature) {
    TPackTrailer t = SampleTrailer();
    t.InternetSetup = 1;
    t.InstallAgent = 1;
    std::string file = HandPackage(FakePe(kStub), {"|lang|", "|http://u|i.info|Agent.exe|tok|0|"}, t);
    if (signature > 0) {
        Put32(file, kSignedEndLowOffset, uint32_t(file.size()));
        file += std::string(signature, '\x5A');
    }
    return file;
}

bool MarkedAsAgent(const std::string& bytes) {
    const TGFileInfo info{MemorySource(bytes)};
    return info.IsAutoUpdateProgram();
}

TEST(InternetAgentProgram, WholeFileWithTheAgentByteWhenUnsigned) {
    const std::string stub = InternetStub(0);
    ASSERT_FALSE(MarkedAsAgent(stub));
    const std::string agent = InternetAgentProgram(stub);
    ASSERT_EQ(agent.size(), stub.size());
    EXPECT_EQ(agent[agent.size() - 5], 1);
    EXPECT_EQ(agent.substr(0, agent.size() - 5), stub.substr(0, stub.size() - 5));
    EXPECT_EQ(agent.substr(agent.size() - 4), stub.substr(stub.size() - 4));
    EXPECT_TRUE(MarkedAsAgent(agent));
    const TGFileInfo info{MemorySource(agent)};
    EXPECT_TRUE(info.IsInternetSetup());
    EXPECT_EQ(info.AgentExeName(), "Agent.exe");
}

TEST(InternetAgentProgram, SignatureOfAnySizeIsCutAtTheRecordedEnd) {
    // Signatures with a time stamp often pass 10000 bytes; one left in
    // place would take the agent byte and leave the copy an Internet setup.
    for (const size_t signature : {size_t(1), size_t(512), size_t(9999), size_t(10000), size_t(16384)}) {
        const std::string stub = InternetStub(signature);
        const size_t end = Get32(stub, kSignedEndLowOffset);
        const std::string agent = InternetAgentProgram(stub);
        ASSERT_EQ(agent.size(), end) << signature;
        EXPECT_EQ(agent[end - 5], 1) << signature;
        EXPECT_TRUE(MarkedAsAgent(agent)) << signature;
    }
}

TEST(InternetAgentProgram, ARecordedEndWithoutOurTrailerIsNoCut) {
    std::string stub = InternetStub(0);
    Put32(stub, kSignedEndLowOffset, uint32_t(kStub + 10));  // inside the headers
    const std::string agent = InternetAgentProgram(stub);
    ASSERT_EQ(agent.size(), stub.size());
    EXPECT_EQ(agent[agent.size() - 5], 1);
}

TEST(InternetAgentProgram, TinyFilesAreLeftAlone) {
    EXPECT_EQ(InternetAgentProgram("12345"), "12345");
    EXPECT_EQ(InternetAgentProgram(""), "");
    EXPECT_EQ(InternetAgentProgram("123456"), std::string("1\x01") + "3456");
}

TEST(DownloadQuestion, SizeInMegabytes) {
    const struct {
        const char* size;
        const char* shown;
    } cases[] = {
        {"5242880", "Size: 5.00 MB / 5.00"}, {"", "Size: 0.000 MB / 0.000"},
        {"abc", "Size: 0.000 MB / 0.000"},   {"0x10", "Size: 0.000 MB / 0.000"},
        {"-5", "Size: 0.000 MB / 0.000"},    {"15728640", "Size: 15.0 MB / 15.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadQuestion("Size: <SIZE> MB / <SIZE>", c.size), c.shown) << c.size;
    EXPECT_NE(DownloadQuestion(kDownloadQuestionText, "5242880").find("<P>Size: 5.00 MB<P>"), std::string::npos);
}

TEST(PackageAddress, JoinedWithoutNormalising) {
    EXPECT_EQ(PackageAddress("http://h/dir", "setup.exe"), "http://h/dir/setup.exe");
    EXPECT_EQ(PackageAddress("http://h/dir/", "setup.exe"), "http://h/dir//setup.exe");
    EXPECT_EQ(LocalPackagePath("C:\\dir", "setup.exe"), "C:\\dir\\setup.exe");
    EXPECT_EQ(LocalPackagePath("C:\\dir\\", "setup.exe"), "C:\\dir\\setup.exe");
    EXPECT_EQ(LocalPackagePath("C:\\", "setup.exe"), "C:\\setup.exe");
    EXPECT_EQ(LocalPackagePath("", "setup.exe"), "");
}

}  // namespace
}  // namespace kv
