// A downloaded body from a hostile host, read as the ad configuration and as the
// cross-promotion list, the way their plugins read what the HTTP client hands them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/RemoteDocuments.h"
#include "platform/net/HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The client never hands over more than its text bound.
    if (size > platform::HttpRequest::kMaxTextBytes) return 0;
    fuzzcheck::ReadRemoteDocuments("fuzz_remote_documents",
                                   std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
