// "Porta" on Linux: which dispatcher each text gives, where it sends the labels, and the reason a
// refused text gives (the same reason the window shows).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "printers/cups_posix.h"
#include "printers/device_posix.h"
#include "printers/factory.h"
#include "printers/network.h"

namespace kalvero {
namespace {

enum class Kind { Device, Cups, Network, Refused };

struct FactoryCase {
  const char* porta;
  Kind kind;
  // The device path, the queue, "host:port", or a part of the refusal's reason.
  std::string where;
};

// clang-format off
const FactoryCase kCases[] = {
    {"", Kind::Device, "/dev/lp0"},
    {"   ", Kind::Device, "/dev/lp0"},
    {"/dev/usb/lp0", Kind::Device, "/dev/usb/lp0"},
    {"  /dev/lp1 ", Kind::Device, "/dev/lp1"},
    {"/tmp/pasta com espaço/lp0", Kind::Device, "/tmp/pasta com espaço/lp0"},
    {"cups:Argox", Kind::Cups, "Argox"},
    {"CUPS:Argox_OS214", Kind::Cups, "Argox_OS214"},
    {"cups: Argox ", Kind::Cups, "Argox"},
    {"192.168.0.50:9100", Kind::Network, "192.168.0.50:9100"},
    {"127.0.0.1:9100", Kind::Network, "127.0.0.1:9100"},
    {"[::1]:9100", Kind::Network, "::1:9100"},
    {"etiquetas.local:9101", Kind::Network, "etiquetas.local:9101"},
    // The Windows forms name nothing here: the reason says what to write instead.
    {"LPT1:", Kind::Refused, "\"LPT1:\" não é uma impressora deste computador (use um dispositivo"},
    {"lpt0", Kind::Refused, "\"lpt0\" não é uma impressora deste computador"},
    {"COM3:9600,n,8,1", Kind::Refused, "\"COM3:9600,n,8,1\" não é uma impressora deste computador"},
    {"Argox OS 214", Kind::Refused, "\"Argox OS 214\" não é uma impressora deste computador"},
    {"Argox,2", Kind::Refused, "\"Argox,2\" não é uma impressora deste computador"},
    // A network address's own faults keep their reasons.
    {"192.168.0.50:99999", Kind::Refused, "a porta de rede \"99999\" não existe"},
    {"192.168.0.50", Kind::Refused, "falta a porta de rede depois do endereço"},
    {"::1:9100", Kind::Refused, "escreva o endereço IPv6 entre colchetes"},
    {"cups:", Kind::Refused, "falta o nome da fila do CUPS"},
    {"cups:Fila com espaço", Kind::Refused, "nome de fila do CUPS inválido"},
    {"cups:a/b", Kind::Refused, "nome de fila do CUPS inválido"},
    {"/dev/lp0\n/etc/passwd", Kind::Refused, "caracteres de controle"},
};
// clang-format on

TEST(LinuxPrinterFactoryTest, EachPortaGivesItsDispatcherOrARefusalWithItsReason) {
  for (const FactoryCase& c : kCases) {
    SCOPED_TRACE(c.porta);
    const std::unique_ptr<Dispatcher> dispatcher = MakeDispatcher(c.porta);
    ASSERT_NE(dispatcher, nullptr);
    const PortaMeaning meaning = DescribePorta(c.porta);
    switch (c.kind) {
      case Kind::Device: {
        const auto* device = dynamic_cast<const DeviceDispatcher*>(dispatcher.get());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->Device(), c.where);
        EXPECT_EQ(meaning.sentence, "A impressão será feita pelo dispositivo " + c.where +
                                        " em uma impressora Argox OS 214 Plus ou compatível.");
        break;
      }
      case Kind::Cups: {
        const auto* cups = dynamic_cast<const CupsDispatcher*>(dispatcher.get());
        ASSERT_NE(cups, nullptr);
        EXPECT_EQ(cups->Queue(), c.where);
        EXPECT_EQ(meaning.sentence, "A impressão será feita pela fila \"" + c.where +
                                        "\" do CUPS, uma Argox OS 214 Plus ou compatível.");
        break;
      }
      case Kind::Network: {
        const auto* network = dynamic_cast<const NetworkDispatcher*>(dispatcher.get());
        ASSERT_NE(network, nullptr);
        EXPECT_EQ(network->Printer().host + ":" + std::to_string(network->Printer().port), c.where);
        EXPECT_NE(meaning.sentence.find("pela rede"), std::string::npos) << meaning.sentence;
        break;
      }
      case Kind::Refused: {
        ASSERT_NE(dynamic_cast<const RefusingDispatcher*>(dispatcher.get()), nullptr);
        // Refused without looking at the label: the label goes to "Erro" with this reason.
        const DispatchResult result =
            dispatcher->Dispatch("/nao/existe/Etiqueta_OS214Plus.txt", {}, Deadline());
        EXPECT_EQ(result.outcome, DispatchOutcome::Refused);
        EXPECT_NE(result.reason.find(c.where), std::string::npos) << result.reason;
        EXPECT_EQ(meaning.error, result.reason);
        EXPECT_TRUE(meaning.sentence.empty());
        break;
      }
    }
    if (c.kind != Kind::Refused) {
      EXPECT_TRUE(meaning.error.empty()) << meaning.error;
    }
  }
}

TEST(LinuxPrinterFactoryTest, TheDefaultTargetIsTheFirstParallelPortsDevice) {
  EXPECT_EQ(DefaultPrinterTarget(), "/dev/lp0");
}

TEST(LinuxPrinterFactoryTest, OnlyADeviceFileIsAFileTheLabelsAreWrittenInto) {
  const struct {
    const char* porta;
    std::optional<std::filesystem::path> file;
  } cases[] = {
      {" /home/op/.config/kalveroMonitorArgox.ini ", "/home/op/.config/kalveroMonitorArgox.ini"},
      {"/dev/usb/lp0", "/dev/usb/lp0"},
      {"", "/dev/lp0"},
      {"cups:Argox", std::nullopt},
      {"192.168.0.50:9100", std::nullopt},
      {"LPT1:", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortaFile(c.porta), c.file) << c.porta;
}

}  // namespace
}  // namespace kalvero
