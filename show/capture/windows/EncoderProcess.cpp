#include "show/capture/EncoderProcess.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace tovnik {
namespace {

constexpr DWORD kPipeBytes = 1 << 20;
constexpr int kChildDescriptors = EncoderProcess::kSecondInputDescriptor + 1;
// The C runtime's flags for an inherited descriptor: open, and a pipe.
constexpr unsigned char kOpenPipe = 0x01 | 0x08;

void closeHandle(HANDLE& handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    handle = nullptr;
}

// One argument as the child's C runtime splits its command line: quoted where it holds blanks or
// quotes, with quotes escaped and the backslashes before them doubled.
void appendQuoted(std::string& line, const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

// The block through which a C runtime hands its descriptors to a child it spawns: a count, one flag
// byte per descriptor, then one handle per descriptor, packed. The child's runtime opens each
// descriptor whose flags say so; the others take the standard handles of STARTUPINFO.
std::vector<BYTE> descriptorBlock(HANDLE firstInput, HANDLE secondInput)
{
    HANDLE handles[kChildDescriptors];
    unsigned char flags[kChildDescriptors] = {};
    for (HANDLE& handle : handles) {
        handle = INVALID_HANDLE_VALUE;
    }
    handles[0] = firstInput;
    flags[0] = kOpenPipe;
    handles[EncoderProcess::kSecondInputDescriptor] = secondInput;
    flags[EncoderProcess::kSecondInputDescriptor] = kOpenPipe;

    const int count = kChildDescriptors;
    std::vector<BYTE> block(sizeof count + sizeof flags + sizeof handles);
    std::memcpy(block.data(), &count, sizeof count);
    std::memcpy(block.data() + sizeof count, flags, sizeof flags);
    std::memcpy(block.data() + sizeof count + sizeof flags, handles, sizeof handles);
    return block;
}

// A pipe whose read end the child inherits and whose write end stays ours alone.
bool makeInputPipe(HANDLE& readEnd, HANDLE& writeEnd)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, kPipeBytes)) {
        readEnd = writeEnd = nullptr;
        return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// This process's standard output or error as a handle the child inherits (null where there is none).
HANDLE inheritableStandardHandle(DWORD which)
{
    HANDLE own = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

bool writeAll(HANDLE pipe, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const DWORD chunk = size > kPipeBytes ? kPipeBytes : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(pipe, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace

struct EncoderProcess::Handles {
    HANDLE process = nullptr;
    HANDLE firstInput = nullptr;
    HANDLE secondInput = nullptr;
};

EncoderProcess::EncoderProcess() : handles_(std::make_unique<Handles>()) {}

EncoderProcess::~EncoderProcess() { finish(); }

EncoderStart EncoderProcess::start(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return EncoderStart::NotFound;
    }
    HANDLE firstRead = nullptr;
    HANDLE secondRead = nullptr;
    if (!makeInputPipe(firstRead, handles_->firstInput)) {
        return EncoderStart::Failed;
    }
    if (!makeInputPipe(secondRead, handles_->secondInput)) {
        closeHandle(firstRead);
        closeHandle(handles_->firstInput);
        return EncoderStart::Failed;
    }
    HANDLE output = inheritableStandardHandle(STD_OUTPUT_HANDLE);
    HANDLE errors = inheritableStandardHandle(STD_ERROR_HANDLE);

    std::string commandLine;
    for (const std::string& argument : arguments) {
        if (!commandLine.empty()) {
            commandLine += ' ';
        }
        appendQuoted(commandLine, argument);
    }
    std::vector<BYTE> block = descriptorBlock(firstRead, secondRead);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = firstRead;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    startup.cbReserved2 = static_cast<WORD>(block.size());
    startup.lpReserved2 = block.data();
    PROCESS_INFORMATION process{};
    // No application name: CreateProcess looks the first word up on the PATH, adding ".exe".
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    closeHandle(firstRead);
    closeHandle(secondRead);
    closeHandle(output);
    closeHandle(errors);
    if (!started) {
        closeHandle(handles_->firstInput);
        closeHandle(handles_->secondInput);
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return missing ? EncoderStart::NotFound : EncoderStart::Failed;
    }
    CloseHandle(process.hThread);
    handles_->process = process.hProcess;
    return EncoderStart::Started;
}

bool EncoderProcess::writeFirstInput(const void* data, size_t size)
{
    return handles_->firstInput != nullptr && writeAll(handles_->firstInput, data, size);
}

bool EncoderProcess::writeSecondInput(const void* data, size_t size)
{
    return handles_->secondInput != nullptr && writeAll(handles_->secondInput, data, size);
}

void EncoderProcess::endSecondInput() { closeHandle(handles_->secondInput); }

bool EncoderProcess::finish()
{
    closeHandle(handles_->firstInput);
    closeHandle(handles_->secondInput);
    if (handles_->process == nullptr) {
        return false;
    }
    DWORD status = 1;
    const bool ended = WaitForSingleObject(handles_->process, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(handles_->process, &status);
    closeHandle(handles_->process);
    return ended && status == 0;
}

} // namespace tovnik
