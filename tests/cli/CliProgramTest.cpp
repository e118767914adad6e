// Runs the built zorvanta-cli program itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramResult {
    int status = -1;
    std::string output; // standard output and standard error together
};

ProgramResult RunProgram(const std::string& arguments) {
    ProgramResult result;
    FILE* pipe = popen((std::string("'") + ZORVANTA_CLI_PATH + "' " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

TEST(CliProgram, HelpAndUsageErrors) {
    const ProgramResult help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Użycie: zorvanta-cli"), std::string::npos) << help.output;

    const ProgramResult usage = RunProgram("--quality 0 a.jpg");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("od 1 do 100"), std::string::npos) << usage.output;
}
