#pragma once
// One of the built programs run as a user runs it, in the environment as it stands.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace test_support {

// `relative` under the build folder ("famdb/famdb"), which RENTFORM_BUILD_DIR may name.
inline std::string builtProgram(const std::string &relative)
{
    const char *dir = std::getenv("RENTFORM_BUILD_DIR");
    return std::string(dir ? dir : RENTFORM_BUILD_DIR_DEFAULT) + "/" + relative;
}

struct ProgramRun {
    int status = -1;    // the exit status, -1 when the program did not exit by itself
    std::string errors; // what it wrote on standard error
};

// Runs `program` with `arguments`, its standard error kept in `errorsFile`.
inline ProgramRun runProgram(const std::string &program, const std::vector<std::string> &arguments,
                             const std::string &errorsFile)
{
    auto quoted = [](const std::string &text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string command = quoted(program);
    for (const std::string &argument : arguments)
        command += " " + quoted(argument);
    const int status = std::system((command + " </dev/null 2>" + quoted(errorsFile)).c_str());
    ProgramRun run;
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    std::ifstream in(errorsFile, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

} // namespace test_support
