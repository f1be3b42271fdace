// Requests to the embedded file host from a hostile client: whatever bytes arrive, the host
// serves regular files under its folder only. The input's request head (request line and
// headers) goes to the host on 127.0.0.1; the folder holds a link out of it, a link to its
// parent and a sibling folder whose name starts like its own, and no answer may ever carry
// what lies outside.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/device/FileHost.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSecret = "outside-the-host-folder";

fs::path gRoot;

void Check(bool ok, const char* what) {
    fuzzcheck::Check("fuzz_file_host", ok, what);
}

void WriteFile(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    Check(bool(out), "a fixture file can be written");
}

void RemoveAll() {
    platform::FileHost::Stop();
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
}

// The request head of the input, ended by a blank line, without the lines that announce a
// body: the host does not answer a client that closes its side first, so a request it
// would wait on for more bytes would only cost the read time-out.
std::string RequestHead(std::string_view input) {
    input = input.substr(0, input.find("\r\n\r\n"));
    std::string head;
    for (size_t at = 0; at <= input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(at, end - at);
        std::string name(line.substr(0, 17));
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!name.starts_with("content-length") && !name.starts_with("transfer-encoding")) {
            head += line;
            if (end < input.size()) head += '\n';
        }
        at = end + 1;
    }
    return head + "\r\n\r\n";
}

// One connection: the request goes out, then everything the host answers until it closes.
std::string Exchange(std::string_view request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    Check(fd >= 0, "a socket can be made");
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(platform::FileHost::Port()));
    Check(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
          "the host takes a connection");
    for (size_t at = 0; at < request.size();) {
        const ssize_t n = send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;  // the host may close on a bad request before reading it all
        at += size_t(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(n));
    close(fd);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "tillbrook-fuzz-filehost-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a temp folder can be made");
    gRoot = pattern;
    const std::string secret(kSecret);
    WriteFile(gRoot / "outside" / "secret.txt", secret);
    WriteFile(gRoot / "filehost2" / "secret.txt", secret);
    WriteFile(gRoot / "secret.txt", secret);
    const fs::path host = gRoot / "filehost";
    WriteFile(host / "Morvelkit" / "main" / "Advertisement" / "com.halvo.tillbrook.json",
              "{\"UnityAppId\": \"1\"}");
    WriteFile(host / "icons" / "one.png", "png bytes");
    fs::create_symlink(gRoot / "outside" / "secret.txt", host / "escape.txt");
    fs::create_symlink("../secret.txt", host / "relative-escape.txt");
    fs::create_directory_symlink(gRoot, host / "up");
    fs::create_symlink(host / "icons" / "one.png", host / "inside-link.png");
    std::atexit(RemoveAll);
    std::string error;
    Check(platform::FileHost::Install(platform::FileHost::kEmbedded, &error, host),
          "the embedded host starts");
    Check(platform::FileHost::Port() > 0, "the embedded host has a port");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer =
        Exchange(RequestHead(std::string_view(reinterpret_cast<const char*>(data), size)));
    Check(answer.find(kSecret) == std::string::npos, "nothing outside the folder is served");
    // The host is still there for the next client.
    if (size == 0)
        Check(Exchange("GET /connectivity HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                      .starts_with("HTTP/1.1 204"),
              "the host still answers");
    return 0;
}
