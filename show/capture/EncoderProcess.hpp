#pragma once
// The video encoder as a child process started without a shell: the program named by the first
// argument, looked up on the PATH, reads the frames from its standard input and the samples from
// its descriptor 3, the read ends of two pipes that this process writes.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tovnik {

enum class EncoderStart { Started, NotFound, Failed };

class EncoderProcess {
public:
    static constexpr int kSecondInputDescriptor = 3;

    EncoderProcess();
    ~EncoderProcess();
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    EncoderStart start(const std::vector<std::string>& arguments);
    // False once the child has stopped reading (it ended, or failed).
    bool writeFirstInput(const void* data, size_t size);
    bool writeSecondInput(const void* data, size_t size);
    // Ends the second input alone: the child reads its end while the first goes on.
    void endSecondInput();
    // Ends both inputs and waits for the child; true when it exited with status 0.
    bool finish();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

} // namespace tovnik
