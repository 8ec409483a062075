#include "printers/serial_win.h"
#include "printers/target.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "printers/reasons.h"
#include "support/handle_win.h"

namespace kalvero {

namespace {

// Start, data, parity and stop: about ten bits on the line for every byte.
constexpr std::uint32_t kBitsPerByte = 10;
// One write's piece: what the line carries in one write slice, within these bounds.
constexpr std::size_t kMinChunk = 16;
constexpr std::size_t kMaxChunk = 64 * 1024;
// The XON/XOFF characters and when the port itself asks the printer to pause or go on; the
// printer only talks back in status bytes that nobody reads.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr WORD kXonLimit = 2048;
constexpr WORD kXoffLimit = 512;

std::string PortSubject(const SerialPort& port) {
  return TargetSubject(port);
}

BYTE ParityOf(Parity parity) {
  switch (parity) {
    case Parity::None:
      return NOPARITY;
    case Parity::Odd:
      return ODDPARITY;
    case Parity::Even:
      return EVENPARITY;
    case Parity::Mark:
      return MARKPARITY;
    case Parity::Space:
      return SPACEPARITY;
  }
  return NOPARITY;
}

BYTE StopBitsOf(StopBits stop) {
  switch (stop) {
    case StopBits::One:
      return ONESTOPBIT;
    case StopBits::OneAndHalf:
      return ONE5STOPBITS;
    case StopBits::Two:
      return TWOSTOPBITS;
  }
  return ONESTOPBIT;
}

void SetLine(DCB& dcb, const SerialLine& line) {
  dcb.BaudRate = line.baud;
  dcb.ByteSize = static_cast<BYTE>(line.dataBits);
  dcb.Parity = ParityOf(line.parity);
  dcb.StopBits = StopBitsOf(line.stopBits);
  dcb.fBinary = TRUE;
  dcb.fParity = line.parity != Parity::None;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  const bool hardware = line.handshake == Handshake::Hardware;
  const bool xonXoff = line.handshake == Handshake::XonXoff;
  dcb.fOutxCtsFlow = hardware;
  dcb.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb.fOutX = xonXoff;
  dcb.fInX = xonXoff;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.XonChar = kXon;
  dcb.XoffChar = kXoff;
  dcb.XonLim = kXonLimit;
  dcb.XoffLim = kXoffLimit;
}

}  // namespace

std::string SerialDispatcher::Subject() const {
  return PortSubject(port_);
}

DispatchResult SerialDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                          const Deadline& deadline) {
  const SerialPort serial = port_;
  const SerialDispatcherOptions options = options_;
  const std::string name = "COM" + std::to_string(serial.number);
  const std::string subject = PortSubject(serial);
  std::ifstream in(file, std::ios::binary);
  if (!in) return {DispatchOutcome::Gone, kReasonGone};

  // The device namespace reaches COM10 and above too.
  const std::wstring device = L"\\\\.\\COM" + std::to_wstring(serial.number);
  FileHandle port(CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!port) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return {DispatchOutcome::NotStarted, subject + " não existe"};
    }
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
      return {DispatchOutcome::NotStarted, subject + " está em uso por outro programa"};
    }
    return {DispatchOutcome::NotStarted, "não foi possível abrir " + subject + ErrorText(code)};
  }

  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(port.get(), &dcb)) {
    return {DispatchOutcome::NotStarted,
            subject + " não informou sua configuração" + ErrorText(GetLastError())};
  }
  SetLine(dcb, serial.line);
  if (!SetCommState(port.get(), &dcb)) {
    return {DispatchOutcome::NotStarted, subject + " não aceitou a configuração " +
                                             PortaText(serial).substr(name.size() + 1) +
                                             ErrorText(GetLastError())};
  }
  // Each write returns after one slice at the most, with what the line took by then.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(options.writeSlice.count());
  if (!SetCommTimeouts(port.get(), &timeouts)) {
    return {DispatchOutcome::NotStarted,
            subject + " não aceitou os tempos de espera" + ErrorText(GetLastError())};
  }

  const std::size_t chunk = std::clamp<std::size_t>(
      static_cast<std::size_t>(serial.line.baud / kBitsPerByte * options.writeSlice.count() / 1000),
      kMinChunk, kMaxChunk);
  std::vector<char> buffer(chunk);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const DWORD size = static_cast<DWORD>(in.gcount());
    DWORD done = 0;
    while (done < size) {
      DWORD written = 0;
      if (!WriteFile(port.get(), buffer.data() + done, size - done, &written, nullptr)) {
        return {DispatchOutcome::Failed,
                subject + " falhou ao enviar a etiqueta" + ErrorText(GetLastError())};
      }
      // A short count is the line held for a whole slice: the rest is tried again, until the
      // deadline says the printer is not coming back.
      done += written;
      if (done < size && GivenUp(stop, deadline)) {
        return {DispatchOutcome::Failed, deadline.GiveUpReason(subject)};
      }
    }
    // A line that takes every piece in time still answers a stop before the next one.
    if (in && GivenUp(stop, deadline)) {
      return {DispatchOutcome::Failed, deadline.GiveUpReason(subject)};
    }
  }
  if (!in.eof()) return {DispatchOutcome::Failed, kReasonUnreadable};
  return {DispatchOutcome::Printed, {}};
}

}  // namespace kalvero
