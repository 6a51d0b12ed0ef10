// Any bytes as the header template: the copy is exactly the template's lines up to its end or
// a Ctrl-Z, each ended by CR LF, CRs dropped; nothing more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dxf_writer.h"

namespace {

class TStringSink : public relief::TOutputSink {
  public:
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

std::string ReferenceCopy(const std::string& bytes) {
    std::string copy;
    std::string line;
    bool lineStarted = false;
    for (const char c : bytes) {
        if (c == 26)
            break;
        if (c == '\n') {
            copy += line + "\r\n";
            line.clear();
            lineStarted = false;
            continue;
        }
        if (c != '\r')
            line += c;
        lineStarted = true;
    }
    if (lineStarted)
        copy += line + "\r\n";
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    // One writer for every input: making its large buffers anew would be most of the work.
    static TStringSink sink;
    static relief::TDxfWriter writer(sink, 1, relief::TFixed4{10000});
    sink.text.clear();
    writer.CopyTemplate(in, "fuzz");
    writer.Flush();
    if (sink.text != ReferenceCopy(bytes)) {
        std::fprintf(stderr, "a template of %zu bytes copied as %zu bytes, expected %zu\n", size,
                     sink.text.size(), ReferenceCopy(bytes).size());
        std::abort();
    }
    return 0;
}
