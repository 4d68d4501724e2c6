#pragma once
// Where a scene's bytes come from: the files and the decoded TGA pictures of one archive image, by
// entry name (names matched as extraction matches them). Given the scene files and the pictures in
// the order they will be asked for, two workers extract and decode them meanwhile, until
// stopWorkingAhead(); each listing is handed out once, and whatever no worker made is made on the
// calling thread, so every request gives what a request on the caller's own thread gives. The
// caller's order of requests, and so of everything it prints, stays its own.
#include "archive/Archive.hpp"
#include "archive/EntryPrefetch.hpp"
#include "scene/nodes/TexturePrefetch.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tovnik {

class ContentSource {
public:
    // Everything made on the calling thread, when asked for.
    explicit ContentSource(EmbeddedArchive image);
    // Workers start on `files` (extracted) and `pictures` (extracted and decoded), each in that order.
    ContentSource(EmbeddedArchive image, const std::vector<std::string>& files,
                  const std::vector<std::string>& pictures);
    ContentSource(const ContentSource&) = delete;
    ContentSource& operator=(const ContentSource&) = delete;

    const EmbeddedArchive& image() const { return image_; }
    // The entry `name`, or an empty entry when it cannot be extracted.
    ExtractedEntry file(const char* name);
    // The picture `fileName`, extracted and decoded.
    DecodedTexture picture(const std::string& fileName);
    // Stops the workers after their current job and frees what nobody took; later requests are
    // made on the calling thread.
    void stopWorkingAhead();

private:
    EmbeddedArchive image_;
    std::unique_ptr<EntryPrefetch> files_;
    std::unique_ptr<TexturePrefetch> pictures_;
};

} // namespace tovnik
