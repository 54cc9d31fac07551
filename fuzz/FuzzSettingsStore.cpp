// The settings store on any bytes, as the program meets them: the input as HKLM.ini and
// as HKCU.ini in a fresh config folder, then the start's reads (the Config key into the
// settings, the toolbar layout), the close's write, and the next start's read. Each value
// must come out parsed or as its default, and what the close wrote must read back the
// same without the next start changing the file.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/Document.h"
#include "editor/ConfigCodecs.h"
#include "editor/ConfigRegistryKey.h"
#include "editor/ConfigValues.h"
#include "editor/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

using fuzzing::require;

namespace {

namespace fs = std::filesystem;
using editor::ConfigCodec;
using editor::ConfigValue;

// "Registry Update Failed!" may come (a stored text that is no UTF-8 cannot be written
// back); it is answered, never shown.
class QuietDialogs final : public platform::DialogService {
 public:
  platform::BoxButton ask(const platform::BoxRequest&) override { return platform::BoxButton::Ok; }
};

const char kLayoutValue[] = "Layout";  // the toolbar layout's value below HKCU

// A fresh folder for this input, named as the program finds it.
fs::path freshConfigFolder() {
  const fs::path folder = fuzzing::scratchFolder() / "config";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  ::setenv("BRACKENLOOP_CONFIG_DIR", folder.c_str(), 1);
  return folder;
}

void startValues() {
  editor::settings = editor::Settings{};
  doc::UndoEnabled = false;
}

// Every value of the table as the close would write it now.
std::vector<std::string> heldTexts(const editor::ConfigContext& context) {
  std::vector<std::string> texts;
  for (const ConfigValue& value : editor::configValues())
    texts.push_back(editor::configTextOf(value, context));
  return texts;
}

// The text the close writes for a value read from `stored`: the stored text converted,
// or the default when it does not convert.
std::string expectedText(const ConfigValue& value, const std::string& stored,
                         const std::string& defaultText) {
  const auto either = [&](const auto& decoded, auto encode) {
    return decoded ? encode(*decoded) : defaultText;
  };
  switch (value.codec) {
    case ConfigCodec::Flag:
      return editor::encodeFlag(editor::decodeFlag(stored));
    case ConfigCodec::Number:
      return either(editor::decodeNumber(stored), editor::encodeNumber);
    case ConfigCodec::Byte:
      return either(editor::decodeByte(stored, value.low, value.high),
                    [](uint8_t b) { return editor::encodeNumber(b); });
    case ConfigCodec::Colour:
      return either(editor::decodeColour(stored), editor::encodeColour);
    case ConfigCodec::Text:
      return stored;
  }
  return defaultText;
}

void checkStartRead(editor::ConfigKey& key, const std::vector<std::string>& defaults,
                    const editor::ConfigContext& context) {
  const std::vector<ConfigValue>& values = editor::configValues();
  for (size_t i = 0; i < values.size(); ++i) {
    const ConfigValue& value = values[i];
    if (value.group == editor::ConfigGroup::WriteOnly) continue;
    const std::optional<std::string> stored = key.readString(std::string(value.name));
    require(stored.has_value(), "a value read at start is still missing from the store");
    if (value.fixedText || std::holds_alternative<std::monostate>(value.variable)) continue;
    require(editor::configTextOf(value, context) == expectedText(value, *stored, defaults[i]),
            "a value was neither parsed nor its default");
  }
}

// The Config key as stored, to look at.
std::unique_ptr<editor::ConfigKey> storedKey() {
  std::optional<platform::RegistryKey> key = platform::Registry().open(
      platform::RegistryRoot::LocalMachine, editor::kConfigKeyPath, false);
  require(key.has_value(), "the Config key is missing after the start");
  return std::make_unique<editor::ConfigRegistryKey>(*std::move(key));
}

// The toolbar layout as the start reads it: without creating the key.
std::vector<uint8_t> layoutAtStart() {
  std::vector<uint8_t> layout{0x00, 0x00, 0x00, 0xFF, 0x0D, 0x0A};
  if (const auto atStart = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                                     editor::kConfigKeyPath, false)) {
    if (auto stored = atStart->readBinary(kLayoutValue)) layout = std::move(*stored);
  }
  return layout;
}

// The close's writes as the program makes them: the settings, then the layout, each
// file in one write.
void writeAtClose(const editor::ConfigContext& context, const std::vector<uint8_t>& layout) {
  platform::RegistryBatch batch{platform::Registry()};
  editor::writeConfigAtClose(batch, context);
  const auto atClose =
      batch.open(platform::RegistryRoot::CurrentUser, editor::kConfigKeyPath, true);
  require(atClose.has_value(), "the layout's key cannot be made");
  require(atClose->writeBinary(kLayoutValue, layout), "the layout cannot be written");
  require(batch.commit(platform::RegistryRoot::CurrentUser), "the layout cannot be stored");
  const auto stored = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                                editor::kConfigKeyPath, false);
  require(stored && stored->readBinary(kLayoutValue) == layout, "the layout does not read back");
}

// What this input left in memory goes with it: the settings' texts, and the store's
// parse of each file, which it drops once the file is gone. Otherwise every input ends
// holding more than it freed, and libFuzzer runs each one a second time to look for a
// leak.
void forget(const fs::path& folder) {
  startValues();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  const platform::Registry registry;
  for (const auto root : {platform::RegistryRoot::LocalMachine, platform::RegistryRoot::CurrentUser})
    require(!registry.keyExists(root, editor::kConfigKeyPath), "a removed store still reads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietDialogs dialogs;
  platform::installDialogService(&dialogs);

  const fs::path folder = freshConfigFolder();
  fuzzing::writeFile(folder / "HKLM.ini", data, size);
  fuzzing::writeFile(folder / "HKCU.ini", data, size);

  const editor::ConfigContext context{true, {}};
  startValues();
  std::vector<std::string> defaults;
  for (const ConfigValue& value : editor::configValues())
    defaults.push_back(editor::defaultTextOf(value));

  // The start.
  require(editor::readConfigAtStart(platform::Registry(), context),
          "the Config key cannot be opened in a writable folder");
  checkStartRead(*storedKey(), defaults, context);
  const std::vector<std::string> read = heldTexts(context);
  const std::vector<uint8_t> layout = layoutAtStart();

  // The close, then the next start.
  writeAtClose(context, layout);
  const std::vector<uint8_t> written = fuzzing::readFile(folder / "HKLM.ini");
  startValues();
  require(editor::readConfigAtStart(platform::Registry(), context),
          "the Config key cannot be opened after the close");
  require(heldTexts(context) == read, "the next start read other values than the close wrote");
  require(fuzzing::readFile(folder / "HKLM.ini") == written,
          "the next start changed the file the close wrote");
  forget(folder);
  return 0;
}
