// What the CUPS dispatcher and the printer catalogue share: owned libcups objects and the
// connection to the print service. libcups keeps its settings and last error per thread, so each
// of these is made and used on one thread.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <memory>
#include <string>

namespace kalvero::cups {

// How long connecting to the print service may take before it counts as not answering.
inline constexpr std::chrono::milliseconds kConnectTimeout{std::chrono::seconds(30)};

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// Chooses, for the calling thread and the lifetime of this object, the print service `server`
// names ("/run/cups/cups.sock", "host", "host:port"); empty keeps the user's own (CUPS_SERVER,
// client.conf, else the local one). The thread goes back to the user's own afterwards.
class ServerChoice {
 public:
  explicit ServerChoice(const std::string& server) : chosen_(!server.empty()) {
    if (chosen_) cupsSetServer(server.c_str());
  }
  ~ServerChoice() {
    if (chosen_) cupsSetServer(nullptr);
  }
  ServerChoice(const ServerChoice&) = delete;
  ServerChoice& operator=(const ServerChoice&) = delete;

 private:
  bool chosen_;
};

// A connection to the calling thread's chosen print service; empty when it does not answer
// within `timeout`.
inline Connection Connect(std::chrono::milliseconds timeout = kConnectTimeout) {
  return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 static_cast<int>(timeout.count()), nullptr));
}

}  // namespace kalvero::cups
