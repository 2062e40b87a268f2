/*
 * Provides the handler-test fixture and its token-file helpers. SetUp starts headless SDL, removes
 * stray token files, routes log lines into logLines_, and installs a socketless libevent
 * bufferevent as net::Net().ServerConnection so the client's writes pile up in its output buffer;
 * TearDown undoes this in reverse. TakeSentFrames drains that buffer and splits it into whole
 * frames with wire::ScanFrames, failing the test on leftover bytes. StillConnected tells whether
 * the client still holds the fixture's connection, and both TearDown and TakeSentFrames check it
 * before touching the bufferevent.
 */
#include "handler_fixture.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/connection.h"
#include "account/sign_in.h"
#include "platform/log.h"
#include "wire/frame.h"

namespace handlertest {

void HandlerTest::SetUp() {
    HeadlessSdl::SetUp();
    RemoveTokenFiles();
    // The hook captures this, so TearDown clears it first while the fixture is still alive.
    platform::SetLogHook([this](int, const std::string& text) { logLines_.push_back(text); });
    base_ = event_base_new();
    ASSERT_NE(base_, nullptr);
    // fd -1 creates the bufferevent without any socket.
    connection_ = bufferevent_socket_new(base_, -1, 0);
    ASSERT_NE(connection_, nullptr);
    // No socket and no loop: writes stay in the output buffer for the test to read.
    bufferevent_disable(connection_, EV_READ | EV_WRITE);
    net::Net().ServerConnection = connection_;
    // Clocks that start at 0 would make "now" look like "never".
    clock.SetMs(1000000);
}

void HandlerTest::TearDown() {
    platform::SetLogHook(nullptr);
    // If a handler dropped the connection, ServerConnection no longer points at connection_ and
    // the fixture frees nothing here.
    if (StillConnected()) {
        net::Net().ServerConnection = nullptr;
        bufferevent_free(connection_);
    }
    connection_ = nullptr;
    // The base is freed only after the bufferevent built on it.
    if (base_) event_base_free(base_);
    base_ = nullptr;
    // Removed again so the next test starts without a token file.
    RemoveTokenFiles();
    HeadlessSdl::TearDown();
}

bool HandlerTest::StillConnected() const {
    return connection_ != nullptr && net::Net().ServerConnection == connection_;
}

// Drains everything written since the last call, so each call sees only new frames; with no
// connection it returns nothing and leaves the buffer alone.
std::vector<std::vector<std::uint8_t>> HandlerTest::TakeSentFrames() {
    std::vector<std::vector<std::uint8_t>> frames;
    if (!StillConnected()) return frames;
    evbuffer* out = bufferevent_get_output(connection_);
    std::vector<std::uint8_t> bytes(evbuffer_get_length(out));
    // A socket bufferevent keeps its output's front frozen between its own writes.
    evbuffer_unfreeze(out, 1);
    if (!bytes.empty()) {
        EXPECT_EQ(evbuffer_remove(out, bytes.data(), bytes.size()), static_cast<int>(bytes.size()));
    }
    // Refrozen so the bufferevent finds its output as it left it.
    evbuffer_freeze(out, 1);
    // ScanFrames reports each whole frame's offset and length, and the callback copies that slice
    // into frames.
    const wire::ScanResult scan = wire::ScanFrames(bytes.data(), bytes.size(), [&](const wire::FrameInfo& info) {
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(info.offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(info.offset + info.length));
        return true;
    });
    // consumed short of the total means a partial or malformed frame was written; the bytes are
    // already drained, so this hex dump of all of them is the only record.
    EXPECT_EQ(scan.consumed, bytes.size()) << "the client sent bytes that are not whole frames: " << [&] {
        std::string hex;
        char b[4];
        for (std::uint8_t v : bytes) {
            std::snprintf(b, sizeof b, "%02x ", v);
            hex += b;
        }
        return hex;
    }();
    return frames;
}

void RemoveTokenFiles() {
    namespace fs = std::filesystem;
    // Every entry whose name starts with kTokenFileName goes, including a leftover file that only
    // shares the prefix; rfind at position 0 is a prefix test.
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(net::kTokenFileName, 0) == 0) fs::remove(entry.path());
    }
}

std::string ReadTokenFile(bool& exists) {
    std::ifstream in(net::kTokenFileName, std::ios::binary);
    // An empty file gives exists true and an empty string, which lets tests tell an emptied token
    // file from a missing one.
    exists = static_cast<bool>(in);
    if (!exists) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTokenFile(const std::string& bytes) {
    // trunc makes a shorter write replace the old contents entirely.
    std::ofstream out(net::kTokenFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace handlertest
