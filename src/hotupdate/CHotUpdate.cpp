/*
 * Brings the game's content up to date at boot and then switches the game on. The packaged files
 * are extracted into the data folder unless that was already done for this application version.
 * CheckUpdate then compares versions and manifests and fills the needUpdate lists, StartDownLoad
 * fetches, verifies and stages those files, and CompleteHotUpdate moves them into place. The
 * coroutines report through shared counters, flags and curState, which update() turns into view_
 * and then into widget values once a frame; completion of a download is also triggered from there.
 * A commit record lets the next start finish a move that was interrupted.
 */
#include "hotupdate/CHotUpdate.h"

#include "hotupdate/ContentVersion.h"
#include "hotupdate/Manifest.h"
#include "hotupdate/ManifestSignature.h"
#include "hotupdate/TextUtil.h"
#include "hotupdate/UpdateControl.h"
#include "hotupdate/UrlPolicy.h"

#include "app/AppConst.h"
#include "app/CGameUtil.h"
#include "app/StoragePaths.h"
#include "engine/base/Application.h"
#include "engine/base/FileCopies.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Md5.h"
#include "engine/base/Preferences.h"
#include "engine/base/TextCase.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "platform/CUMengSDK.h"
#include "platform/DeviceFacts.h"
#include "platform/HostActivity.h"
#include "platform/SystemLanguage.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unordered_map>

namespace quillmoor {
namespace {

// The value under this key is the application version whose packaged content was extracted
// completely. A missing or different value makes CheckExtractResource extract again.
constexpr const char* kExtractedMarker = "shouldCopyPersistent";
constexpr const char* kLanguageKey = "curLanguage_hw";
// Downloads handed to the web layer before their results are collected: enough to keep its queue
// busy between two frames even for fast local files, few enough that a long list of changed files
// never holds more than this many requests and responses at once.
constexpr size_t kDownloadsAhead = 256;

// "Read all lines": "\n" or "\r\n" ends a line, and a final line end adds no empty line.
std::vector<std::string> readLines(const std::string& text) {
    // For example "a\r\nb\n" gives "a" and "b". Only the last empty piece is dropped, so blank
    // lines in the middle stay in the result and the caller has to remove them.
    std::vector<std::string> lines;
    for (auto piece : splitText(text, '\n')) {
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        lines.emplace_back(piece);
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Takes the manifest line up to the first '|'. A line without '|' comes back whole, because find
// then returns npos and substr takes everything.
std::string pathPart(const std::string& line) { return line.substr(0, line.find('|')); }

// "lua/a.lua" gives "lua", and a bare "a.lua" gives an empty string. The file helpers below test
// for that empty result, as there is then no folder to create.
std::string parentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Wall clock time, which can jump when the device clock is set. It serves only to vary the
// download URLs, so it must not be used to measure durations.
int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// An extracted file: written to a temporary name and renamed, but not flushed to disk. An
// extraction that did not finish is done again (its marker is written last), so the cost of a
// flush per file (which dominates many small files) buys nothing here. Downloads are not flushed
// either: a torn one fails its digest check at the next start and is fetched again.
void writeUnflushed(const std::string& path, const std::string& bytes) {
    const std::string folder = parentFolder(path);
    if (!folder.empty()) engine::files::createDirectories(folder);
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // One check covers opening, writing and closing: a failed open makes the write do nothing,
        // and data still buffered is only written out by close(), so testing before it could miss
        // a full disk. The rename below is reached only with a complete temporary file.
        if (!out) throw engine::FileError("cannot write " + temporary);
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw engine::FileError("cannot rename " + temporary + ": " + error.message());
}

// Renames a file into place, creating its folder; throws FileError naming both paths.
void moveInto(const std::string& from, const std::string& to) {
    const std::string folder = parentFolder(to);
    if (!folder.empty()) engine::files::createDirectories(folder);
    std::error_code error;
    // A rename works only within one file system. The staging and downloading folders share the
    // data folder's prefix, which keeps source and target together; moving them elsewhere could
    // make this call fail.
    std::filesystem::rename(from, to, error);
    if (error) throw engine::FileError("cannot move " + from + " to " + to + ": " + error.message());
}

// Both accessors can return null, so callers test the pointer before they use it.
engine::Preferences* preferences() { return engine::Application::instance().preferences(); }
engine::Preferences* shellPreferences() { return engine::Application::instance().shellPreferences(); }

// The extraction marker as the shell's own key. Earlier versions kept it among the scripts'
// preferences: found only there, it is moved over, so such an install does not extract again.
std::string extractedMarker() {
    engine::Preferences* shell = shellPreferences();
    // Without shell preferences the marker reads as empty, which does not match a non-empty
    // application version, so the content is then extracted at each start.
    if (!shell) return {};
    engine::Preferences* scripts = preferences();
    if (scripts && scripts != shell && !shell->hasKey(kExtractedMarker) && scripts->hasKey(kExtractedMarker)) {
        // The value is stored under the shell before the old key is deleted. In the opposite
        // order, a stop between the two steps would lose the marker and force a full extraction.
        shell->setString(kExtractedMarker, scripts->getString(kExtractedMarker));
        scripts->deleteKey(kExtractedMarker);
    }
    return shell->getString(kExtractedMarker);
}

}  // namespace

CHotUpdate::CHotUpdate() = default;
CHotUpdate::~CHotUpdate() = default;

// These three paths are built by plain concatenation, so DataPath must end in a slash. They
// therefore lie inside the data folder, and the wipe at the start of an extraction removes staged
// files, partial downloads and the commit record along with the old content.
std::string CHotUpdate::StagingPath() { return StoragePaths::DataPath() + ".staging/"; }
std::string CHotUpdate::DownloadingPath() { return StoragePaths::DataPath() + ".downloading/"; }
std::string CHotUpdate::CommitRecordPath() { return StoragePaths::DataPath() + "update-commit.txt"; }

void CHotUpdate::reportEvent(const std::string& name) {
    // Analytics must never stop the boot: a host without the method is logged and passed over.
    try {
        CUMengSDK::CustomEvent(name);
    } catch (const std::exception& e) {
        engine::log::error("analytics event {} not sent: {}", name, e.what());
    }
}

// Every option has to be set before send(), and the request is already under way when it is
// returned. A null queue leaves the request out of any shared queue, and an empty bodyFile keeps
// the body with the request, where text() and bytes() read it. The limits come from controlLimits
// for the small control files and from contentLimits for the listed content.
std::shared_ptr<engine::WebRequest> CHotUpdate::startRequest(const std::string& url, RequestLimits limits,
                                                             const engine::WebRequestQueue* queue,
                                                             const std::string& bodyFile) {
    auto request = engine::WebRequest::get(url);
    request->setConnectTimeout(settings.connectTimeoutSeconds);
    request->setLowSpeedLimit(settings.lowSpeedBytesPerSecond, settings.lowSpeedSeconds);
    request->setTimeout(limits.timeoutSeconds);
    request->setMaxBytes(limits.maxBytes);
    request->setAllowedSchemes(allowedSchemesFor(url));
    if (queue) request->setQueue(*queue);
    if (!bodyFile.empty()) request->setBodyFile(bodyFile);
    request->send();
    return request;
}

CHotUpdate::RequestLimits CHotUpdate::controlLimits() const {
    return {settings.controlTimeoutSeconds, settings.maxControlFileBytes};
}

// The time allowed grows with the file. With a base of 30 seconds, a minimum rate of 50,000 bytes
// a second and a declared size of 10,000,000 bytes, the result is 30 + 200 = 230 seconds. The byte
// limit is the declared size itself. A negative size counts as 0, and a rate below 1 is raised to
// 1 so that the division cannot be by zero.
CHotUpdate::RequestLimits CHotUpdate::contentLimits(int64_t declaredSize) const {
    const auto size = static_cast<uint64_t>(std::max<int64_t>(declaredSize, 0));
    const uint64_t transfer = size / static_cast<uint64_t>(std::max(settings.contentMinBytesPerSecond, 1L));
    // The cap is 2,147,483 seconds for a 32-bit int, so the value still fits an int after being
    // multiplied by 1000 for milliseconds. The sum is made in 64 bits and narrowed only after the
    // cap.
    const uint64_t seconds = std::min<uint64_t>(static_cast<uint64_t>(std::max(settings.contentTimeoutSeconds, 1)) + transfer,
                                                std::numeric_limits<int>::max() / 1000);
    return {static_cast<int>(seconds), size};
}

// ---- before the first frame, and every frame ----

void CHotUpdate::start() {
    // The model name is lowered first, so the spelling of "iPad" does not matter. Only the view
    // value changes here; the scaler receives it with the next applyToWidgets.
    if (engine::toLowerAscii(DeviceFacts::deviceModel()).find("ipad") != std::string::npos) {
        view_.canvasMatchWidthOrHeight = 1;
    }
    pickLogo();
    curState = HUS_None;
    // This comes last because it can change curState at once: when extraction is skipped, the
    // state is already the version check on return, and setting HUS_None afterwards would undo
    // that.
    CheckExtractResource();
}

// Chooses the logo from the stored language if there is one, otherwise from the device language. A
// stored value that is empty or not a number falls back to the device language.
void CHotUpdate::pickLogo() {
    const int32_t device = CGameUtil::GetSystemLanguage();
    std::string stored;
    if (auto* prefs = preferences(); prefs && prefs->hasKey(kLanguageKey)) {
        // The key is known to exist, so getting the default back is taken to mean that the value
        // is not held as a string. The default is a control character because a real language
        // setting would not contain it, and the value is then read as an integer instead.
        stored = prefs->getString(kLanguageKey, "\x01");
        if (stored == "\x01") stored = std::to_string(prefs->getInt(kLanguageKey));  // stored as a number
    }
    engine::log::error("{}", systemLanguageName(static_cast<SystemLanguage>(device)));
    engine::log::error("{}", stored);
    int32_t language = device;
    if (!stored.empty()) {
        if (auto number = parseLanguageNumber(stored)) {
            language = *number;
        } else {
            engine::log::error("the stored language \"{}\" is not a number; the device language is used", stored);
        }
    }
    view_.logoIndex = logoIndexForLanguage(language);
    if (auto* image = img_gameName.get()) {
        // The cast turns a negative index into a very large one, so this single comparison rejects
        // both ends of the range. With no texture at the index, the image keeps the sprite it
        // already has.
        if (static_cast<size_t>(view_.logoIndex) < gameNames.size() && gameNames[view_.logoIndex]) {
            image->setSprite(engine::Sprite::create(gameNames[view_.logoIndex], {0.5f, 0.5f}));
            image->setNativeSize();
        }
    }
}

// The view is computed before the widgets are written, so a counter changed by a coroutine before
// this call shows in the same frame.
void CHotUpdate::update() {
    BindPanelData();
    applyToWidgets();
}

// Maps curState to slider and text. It also has side effects that depend on being called each
// frame: it sends the extraction percentage events, starts the completion of a download and
// switches the game object on.
void CHotUpdate::BindPanelData() {
    // The text is made again only when what it shows has changed, so a waiting frame allocates
    // nothing.
    auto showText = [this](float first, float second, auto&& make) {
        if (curState == textState_ && first == textFirst_ && second == textSecond_) return;
        textState_ = curState;
        textFirst_ = first;
        textSecond_ = second;
        view_.progressText = make();
    };
    switch (curState) {
        case HUS_None:
            view_.setSlider(0, 1, 1);
            showText(0, 0, [] { return std::string(); });
            break;
        case HUS_解压资源:
            view_.setSlider(0, static_cast<float>(maxCopyNum), static_cast<float>(curCopyNum));
            showText(static_cast<float>(curCopyNum), static_cast<float>(maxCopyNum), [this] {
                return "Decompression(" + std::to_string(curCopyNum) + "/" + std::to_string(maxCopyNum) + ")";
            });
            reportCopyProgress();
            break;
        case HUS_检测热更新:
            view_.setSlider(0, 1, 0);
            showText(0, 0, [] { return std::string("Checking Version"); });
            break;
        case HUS_正在热更新: {
            view_.setSlider(0, static_cast<float>(maxHotUpdateNum), view_.sliderValue);
            const float target = static_cast<float>(curHotUpdateNum);
            if (view_.sliderValue < target) {
                const float dt = gameObject()->scene().time().deltaTime();
                // The slider moves at eight times the remaining gap per second, but at no less
                // than 8 files a second. With a gap of 10 and a frame of 0.02 seconds it moves
                // 1.6; with a gap of 0.5 it still moves 0.16. Without the lower bound the steps
                // would shrink with the gap and the bar would creep ever more slowly towards its
                // target.
                view_.setSliderValue(view_.sliderValue + dt * std::max(8.0f, (target - view_.sliderValue) * 8.0f));
            }
            // The text depends on three values but showText compares two. The file count and the
            // total size stay fixed while files are being downloaded, so their sum is enough as
            // the second one.
            showText(view_.sliderValue, static_cast<float>(maxHotUpdateNum) + static_cast<float>(hotResSize), [this] {
                return downloadProgressText(view_.sliderValue, maxHotUpdateNum, hotResSize);
            });
            // Completion follows the displayed slider and not the download routine, so the bar is
            // seen to fill before the files are moved. StartDownLoad itself never calls
            // CompleteHotUpdate.
            if (view_.sliderValue >= static_cast<float>(maxHotUpdateNum)) CompleteHotUpdate();
            break;
        }
        case HUS_热更完毕:
            view_.progressBarVisible = false;
            showText(0, 0, [] { return std::string("Finished Hotupdate"); });
            // This runs each frame while the finished state lasts, so an object that other code
            // deactivates is activated again as long as this component is updated.
            if (auto* app = CMainObj.get(); app && !app->activeSelf()) app->setActive(true);
            break;
    }
}

// Returns early when there is nothing to copy, since a percentage of zero files has no meaning.
// The flags are members passed by address, so whatever the helper records in them lasts from one
// frame to the next and into the extra call made by CopyFileFinished.
void CHotUpdate::reportCopyProgress() {
    if (maxCopyNum <= 0) return;
    sendCopyPercentEvents(curCopyNum, maxCopyNum,
                          {&copyProDot_1, &copyProDot_2, &copyProDot_3, &copyProDot_4, &copyProDot_5, &copyProDot_6,
                           &copyProDot_7, &copyProDot_8, &copyProDot_9},
                          [this](const std::string& name) { reportEvent(name); });
}

// Copies view_ into whichever widgets exist; a missing widget is skipped. Apart from the canvas
// scaler, a widget is written only when its value differs, so an unchanged frame leaves it alone.
void CHotUpdate::applyToWidgets() {
    if (auto* slider = progressBar.get()) {
        // The range is set before the value, so a slider that limits its value to the range
        // already works with the new limits. The value is set without notifying, so that this
        // refresh does not look like input to the slider's listeners.
        if (slider->minValue() != view_.sliderMin) slider->setMinValue(view_.sliderMin);
        if (slider->maxValue() != view_.sliderMax) slider->setMaxValue(view_.sliderMax);
        if (slider->value() != view_.sliderValue) slider->setValueWithoutNotify(view_.sliderValue);
        if (slider->gameObject()->activeSelf() != view_.progressBarVisible)
            slider->gameObject()->setActive(view_.progressBarVisible);
    }
    if (auto* text = progressTxt.get(); text && text->text() != view_.progressText) text->setText(view_.progressText);
    if (auto* text = tips.get(); text && text->gameObject()->activeSelf() != view_.tipsVisible)
        text->gameObject()->setActive(view_.tipsVisible);
    if (auto* root = popPanel_root.get(); root && root->activeSelf() != view_.popVisible) root->setActive(view_.popVisible);
    if (auto* text = popPanel_content.get(); text && text->text() != view_.popMessage) text->setText(view_.popMessage);
    if (auto* button = popPanel_btn1.get(); button && button->gameObject()->activeSelf() != view_.popButtonVisible)
        button->gameObject()->setActive(view_.popButtonVisible);
    if (auto* scaler = canvasScaler.get()) scaler->matchWidthOrHeight = view_.canvasMatchWidthOrHeight;
}

// ---- the pop panel ----

void CHotUpdate::OpenPopPanel(int32_t type) {
    // The number is cast without a check, and the default case ignores values that have no panel.
    switch (static_cast<PopPanelType>(type)) {
        case PopPanelType::NewApplication:
            engine::log::error("KRB:整包更新1....");
            showPopPanel(PopPanelType::NewApplication, "New version is now available, please go to download");
            break;
        case PopPanelType::DownloadError:
            showPopPanel(PopPanelType::DownloadError, "Downloading file error, please check the network and try again");
            break;
        case PopPanelType::NoDiskSpace:
            showPopPanel(PopPanelType::NoDiskSpace,
                         "Not enough storage space for the update, please free some space and try again");
            break;
        default: break;
    }
}

// Shared by all the panels. view_.popType is what OnRetryClick later reads to decide how to
// resume, so it has to be set together with the message.
void CHotUpdate::showPopPanel(PopPanelType type, std::string message) {
    view_.popType = type;
    view_.popVisible = true;
    view_.popButtonVisible = true;
    view_.popMessage = std::move(message);
    if (auto* button = popPanel_btn1.get()) {
        // The same button serves every panel. Without this call, a second opening would leave two
        // listeners on it and one tap could start two download routines over the same files.
        button->onClick.removeAllListeners();
        if (type == PopPanelType::NewApplication)
            button->onClick.addListener([this] { OnStoreClick(); });
        else
            button->onClick.addListener([this] { OnRetryClick(); });
    }
    // The widgets are written at once, so the panel appears without waiting for the next update().
    applyToWidgets();
}

// The panel stays open after the store call, whether or not that call succeeds. CheckUpdate has
// ended by then without reaching HotUpdateFinish, so the outdated application does not go on into
// the game.
void CHotUpdate::OnStoreClick() {
    engine::log::error("KRB:整包更新2....");
    try {
        CGameUtil::CallNativeFunction(HostActivity::className(), "jumpToGooglePlay", "");
    } catch (const std::exception& e) {
        engine::log::error("cannot open the application store: {}", e.what());
    }
}

void CHotUpdate::OnRetryClick() {
    if (view_.popType == PopPanelType::NewApplication) return;  // that panel has no retry
    // The type is read before it is reset below. Only the storage panel repeats the space check;
    // after a network error the download resumes directly.
    const bool spaceCheck = view_.popType == PopPanelType::NoDiskSpace;
    view_.popVisible = false;
    view_.popType = PopPanelType::None;
    curState = HUS_正在热更新;
    // If space is still short, enoughDiskSpace has already opened the panel again, so returning
    // here leaves the player with a working retry button.
    if (spaceCheck && !enoughDiskSpace()) return;
    // Files already written keep their flags, so the retry fetches only the missing ones. The
    // count serves as the starting point, and StartDownLoad itself deals with gaps before it.
    startRoutine(StartDownLoad(curHotUpdateNum));
}

// ---- extraction of the packaged content ----

void CHotUpdate::CheckExtractResource() {
    const std::string data = StoragePaths::DataPath();
    const std::string& version = engine::Application::instance().version();
    auto* prefs = shellPreferences();
    const std::string marker = extractedMarker();
    // Extraction is skipped only when the data folder, its lua folder and the manifest exist and
    // the marker equals the running version. Installing a new application version therefore wipes
    // and extracts the content again, including files that came from earlier updates.
    if (engine::files::isDirectory(data) && engine::files::isDirectory(data + "lua/") &&
        engine::files::isFile(data + "files.txt") && marker == version) {
        CopyFinished();
        return;
    }
    // The marker is written only once every copy has succeeded (CopyFileFinished), so an extraction
    // that is cut short or partly fails is done again at the next start.
    if (prefs && prefs->hasKey(kExtractedMarker)) prefs->deleteKey(kExtractedMarker);
    startRoutine(OnExtractResource());
}

// Empties the data folder and brings over the two control files; the listed files follow in
// CopyMultipleFiles. A failure does not stop the sequence. It sets copyFailed_, which keeps the
// marker from being written, and the boot goes on with whatever was extracted.
engine::Routine CHotUpdate::OnExtractResource() {
    const std::string content = StoragePaths::AppContentPath();
    const std::string data = StoragePaths::DataPath();
    // A content path with "://" in it cannot be opened as an ordinary file, so it is read through
    // the web layer. The flag is kept in a member because CopyMultipleFiles has to make the same
    // choice.
    contentIsUrl_ = content.find("://") != std::string::npos;
    copyFailed_ = false;
    try {
        engine::files::removeAll(data);
        engine::files::createDirectories(data);
        engine::files::removeAll(data + "files.txt");
    } catch (const std::exception& e) {
        engine::log::error("cannot prepare the content folder: {}", e.what());
        copyFailed_ = true;
    }
    const char* controlFiles[] = {"files.txt", "version.txt"};
    if (contentIsUrl_) {
        for (const char* name : controlFiles) {
            auto request = engine::WebRequest::get(content + name);
            request->send();
            co_await request;
            if (!request->error().empty()) {
                engine::log::error("cannot read the packaged {}: {}", name, request->error());
                copyFailed_ = true;
                continue;
            }
            try {
                engine::files::writeAtomic(data + name, request->bytes());
            } catch (const std::exception& e) {
                engine::log::error("cannot write the extracted {}: {}", name, e.what());
                copyFailed_ = true;
            }
        }
        co_await engine::NextFrame{};
    } else {
        for (const char* name : controlFiles) {
            try {
                engine::files::copyFile(content + name, data + name);
            } catch (const std::exception& e) {
                engine::log::error("cannot copy the packaged {}: {}", name, e.what());
                copyFailed_ = true;
            }
        }
    }
    CopyInfoFileFinished();
}

// Takes the work list from the manifest just extracted. A manifest that is missing or unreadable
// gives an empty list with copyFailed_ set, so the boot continues but extraction is repeated at
// the next start.
void CHotUpdate::CopyInfoFileFinished() {
    filesNeedToCopy.clear();
    const std::string manifest = StoragePaths::DataPath() + "files.txt";
    if (engine::files::isFile(manifest)) {
        try {
            filesNeedToCopy = readLines(engine::files::readText(manifest));
        } catch (const std::exception& e) {
            engine::log::error("cannot read the extracted manifest: {}", e.what());
            copyFailed_ = true;
        }
    } else {
        copyFailed_ = true;  // already logged where the copy failed
    }
    // Blank lines name no file.
    std::erase_if(filesNeedToCopy, [](const std::string& line) { return line.empty(); });
    // The count is taken after blank lines are removed and still includes lines whose path will be
    // refused. Each counted line must lead to exactly one CopyFileFinished call, or the total is
    // never reached.
    InitCopyData(static_cast<int32_t>(filesNeedToCopy.size()));
    if (filesNeedToCopy.empty()) {
        // Nothing to copy: no copy will ever report, so the extraction ends here.
        CopyFileFinished();
        return;
    }
    CopyMultipleFiles();
}

// Must run before the first copy starts, because the copies count against curCopyNum and
// maxCopyNum.
void CHotUpdate::InitCopyData(int32_t copyNum) {
    view_.progressBarVisible = true;
    curState = HUS_解压资源;
    curCopyNum = 0;
    maxCopyNum = copyNum;
    reportEvent("dot_1");
}

void CHotUpdate::CopyMultipleFiles() {
    const std::string content = StoragePaths::AppContentPath();
    const std::string data = StoragePaths::DataPath();
    // Every copy starts at once: files on disk go to the background worker, and packaged content
    // behind a URL to the web layer, which reads copyStep files at a time and starts the next
    // read as soon as one ends. The routines count the copies as they finish.
    std::vector<engine::FileCopies::Copy> copies;
    const engine::WebRequestQueue reads(copyStep);
    int32_t refusedLines = 0;
    for (size_t i = 0; i < filesNeedToCopy.size(); ++i) {
        const std::string relative = pathPart(filesNeedToCopy[i]);
        // The path is joined to the data folder below, so it is checked before any use. The logged
        // number counts the non-blank lines, starting from 1.
        if (auto refused = refuseContentPath(relative)) {
            engine::log::error("packaged manifest line {}: {} ({})", i + 1, *refused, relative);
            copyFailed_ = true;
            ++refusedLines;
            continue;
        }
        const std::string outfile = data + relative;
        if (!contentIsUrl_) {
            copies.push_back({content + relative, outfile});
            continue;
        }
        // Only the URL is percent-encoded; the output file keeps the path as the manifest spells
        // it.
        startRoutine(Copy1File(content + percentEncodePath(relative), outfile, reads));
    }
    // Refused lines need this routine even when there is no disk copy, as with content behind a
    // URL. Without it they would never be counted and the extraction would wait forever.
    if (!copies.empty() || refusedLines > 0) startRoutine(ReportFileCopies(std::move(copies), refusedLines));
}

// The parameters are taken by value because the coroutine outlives the loop that starts it.
// References to that loop's strings or queue would dangle after the first suspension.
engine::Routine CHotUpdate::Copy1File(std::string infile, std::string outfile, engine::WebRequestQueue reads) {
    auto request = engine::WebRequest::get(infile);
    request->setQueue(reads);
    request->send();
    co_await request;
    co_await engine::EndOfFrame{};
    if (!request->error().empty()) {
        engine::log::error("cannot read the packaged file {}: {}", infile, request->error());
        copyFailed_ = true;
    } else {
        try {
            writeUnflushed(outfile, request->bytes());
        } catch (const std::exception& e) {
            engine::log::error("cannot extract {}: {}", infile, e.what());
            copyFailed_ = true;
        }
    }
    co_await engine::EndOfFrame{};
    request.reset();
    // Reached after success and failure alike, since a failed file must still be counted. The
    // response has been released just before, so its memory is not held while the next stage
    // starts.
    CopyFileFinished();
}

// Reports disk copies on the routine side as the worker finishes them. With 10 manifest lines of
// which 2 are refused, the first pass counts the 2, and the 8 copies follow as they end, which
// gives the 10 that maxCopyNum expects.
engine::Routine CHotUpdate::ReportFileCopies(std::vector<engine::FileCopies::Copy> copies, int32_t refusedLines) {
    // Refused lines count as failed copies; they are counted with the first copies.
    engine::FileCopies copying(std::move(copies));
    size_t reported = 0;
    while (refusedLines > 0 || reported < copying.copies().size()) {
        co_await engine::NextFrame{};
        for (; refusedLines > 0; --refusedLines) CopyFileFinished();
        for (const auto& outcome : copying.takeFinished()) {
            ++reported;
            if (!outcome.error.empty()) {
                engine::log::error("cannot extract {}: {}", copying.copies()[outcome.index].from, outcome.error);
                copyFailed_ = true;
            }
            CopyFileFinished();
        }
    }
}

// Each copy calls this once, and the call that reaches the total ends the extraction. With three
// files the first two calls return early and the third goes on. With no files the counter stays at
// 0, 0 < 0 is false, and the single call from CopyInfoFileFinished ends it directly.
void CHotUpdate::CopyFileFinished() {
    if (maxCopyNum > 0) ++curCopyNum;
    if (curCopyNum < maxCopyNum) return;
    if (auto* prefs = shellPreferences()) {
        if (!copyFailed_)
            prefs->setString(kExtractedMarker, engine::Application::instance().version());
        else
            engine::log::error("the extraction was incomplete; it is done again at the next start");
    }
    // The last copies may finish within one frame, and the screen never sees the full count.
    reportCopyProgress();
    reportEvent("dot_2");
    CopyFinished();
}

// Extraction that was skipped and extraction that has just ended both continue here, so the update
// check runs in either case.
void CHotUpdate::CopyFinished() {
    view_.tipsVisible = false;
    curState = HUS_检测热更新;
    startRoutine(CheckUpdate());
}

// ---- the update check ----

engine::Routine CHotUpdate::CheckUpdate() {
    // CheckUpdate decides between the local content, an update and the store panel. The three
    // needUpdate lists are parallel, with one index naming the same file in each, so they are
    // cleared and filled together.
    hotResSize = 0;
    needUpdateList.clear();
    needUpdateDigests_.clear();
    needUpdateSizes_.clear();
    // This must come before the local version is read: it may store a newer version.txt and
    // manifest, and the comparison below has to see those.
    finishCommittedUpdate();
    std::string localVersion;
    try {
        localVersion = CGameUtil::GetLocalVersion();
    } catch (const std::exception& e) {
        engine::log::error("cannot read the local version, the game starts with the local content: {}", e.what());
        HotUpdateFinish();
        co_return;
    }
    // Starting from the local version makes every control file problem harmless to the flow. If
    // the URL is refused, the request fails or the text cannot be parsed, the two versions stay
    // equal and the game starts with the local content.
    serverVersionCode = localVersion;

    const std::string controlUrl = AppConst::HotUpdateUrl();
    if (auto refused = refuseUpdateUrl(controlUrl, settings.allowInsecureHttp)) {
        engine::log::error("request update_control.txt : refused {}: {}", controlUrl, *refused);
    } else {
        auto request = startRequest(controlUrl, controlLimits());
        co_await request;
        if (!request->error().empty()) {
            engine::log::error("request update_control.txt : {}", request->error());
        } else {
            ResoveServerInfo(request->text());
        }
    }

    engine::log::info("本地版本号: {}", localVersion);
    engine::log::info("服务器版本： {}", serverVersionCode);
    if (localVersion == serverVersionCode) {
        HotUpdateFinish();
        co_return;
    }
    auto local = ContentVersion::parse(localVersion);
    auto server = ContentVersion::parse(serverVersionCode);
    if (!local || !server) {
        engine::log::error("the {} version \"{}\" is not four integers; the game starts with the local content",
                           local ? "server" : "local", local ? serverVersionCode : localVersion);
        HotUpdateFinish();
        co_return;
    }
    switch (compareVersions(*local, *server)) {
        case VersionVerdict::ApplicationOutdated:
            // Ending without HotUpdateFinish is what holds the player at the panel, since the game
            // object is switched on only in the finished state.
            OpenPopPanel(static_cast<int32_t>(PopPanelType::NewApplication));
            co_return;
        case VersionVerdict::NoContentUpdate: HotUpdateFinish(); co_return;
        case VersionVerdict::ContentUpdate: break;
    }

    std::string problem;
    std::optional<LocalManifest> localManifest;
    try {
        localManifest = LocalManifest::parse(engine::files::readText(StoragePaths::DataPath() + "files.txt"), &problem);
    } catch (const std::exception& e) {
        // Without a local manifest every server file counts as new.
        engine::log::error("cannot read the local manifest, every file is downloaded: {}", e.what());
        localManifest = LocalManifest::parse("", &problem);
    }
    if (!localManifest) {
        engine::log::error("the local manifest is damaged ({}); the game starts with the local content", problem);
        HotUpdateFinish();
        co_return;
    }

    // From here on, a failure goes through InitHotUpdate with needUpdateList still empty, which
    // leads straight to HotUpdateFinish. The lists must therefore stay empty until the whole plan
    // has been accepted.
    serverFileInfos.clear();
    if (auto refused = refuseUpdateUrl(hotResUrl, settings.allowInsecureHttp, controlUrl)) {
        engine::log::error("{} : refused: {}", hotResVersionUrl, *refused);
        InitHotUpdate();
        co_return;
    }
    auto request = startRequest(hotResVersionUrl, controlLimits());
    co_await request;
    if (!request->error().empty()) {
        engine::log::error("{} : {}", hotResVersionUrl, request->error());
        InitHotUpdate();
        co_return;
    }
    if (!settings.manifestPublicKey.empty()) {
        const std::string signatureUrl = hotResVersionUrl + ".sig";
        auto signature = startRequest(signatureUrl, controlLimits());
        co_await signature;
        bool valid = false;
        if (!signature->error().empty()) {
            engine::log::error("{} : {}", signatureUrl, signature->error());
        } else {
            try {
                // The signature covers the manifest's raw bytes, so the check uses bytes() and not
                // text(). It comes before parsing, and the plan is later made from this same
                // response, so a manifest that fails here has no effect. An unusable key or a
                // missing signature file counts as a mismatch.
                valid = verifyManifestSignature(settings.manifestPublicKey, request->bytes(), signature->bytes());
            } catch (const SignatureError& e) {
                engine::log::error("the manifest key cannot be used: {}", e.what());
            }
            if (!valid) engine::log::error("{} : the signature does not match the manifest", signatureUrl);
        }
        if (!valid) {
            InitHotUpdate();
            co_return;
        }
    }
    const std::string text = request->text();
    engine::log::error("{}", text);
    auto plan = planUpdate(*localManifest, text, &problem);
    if (!plan) {
        engine::log::error("{} : {}; the game starts with the local content", hotResVersionUrl, problem);
        InitHotUpdate();
        co_return;
    }
    // Every path is checked before the first download: a manifest with one refused path cannot
    // be followed, and fetching the others first would only be wasted.
    for (const auto& file : plan->files) {
        if (auto refused = refuseContentPath(file.path)) {
            engine::log::error("server manifest path \"{}\" refused: {}; the game starts with the local content",
                               file.path, *refused);
            InitHotUpdate();
            co_return;
        }
    }
    // The server's manifest lines are kept because CompleteHotUpdate writes them out as the new
    // files.txt once the downloaded files are in place.
    serverFileInfos = std::move(plan->serverFileInfos);
    for (auto& file : plan->files) {
        needUpdateList.push_back(std::move(file.path));
        needUpdateDigests_.push_back(std::move(file.digest));
        needUpdateSizes_.push_back(file.size);
    }
    hotResSize = plan->totalSize;
    InitHotUpdate();
}

// Changes the server version and addresses only when the text is parsed successfully. Otherwise
// serverVersionCode keeps the local version that CheckUpdate gave it, which ends in a start
// without an update.
void CHotUpdate::ResoveServerInfo(const std::string& info) {
    if (info.empty()) return;
    std::string problem;
    auto parsed = parseUpdateControl(info, engine::Application::instance().platform(), &problem);
    if (!parsed) {
        engine::log::error("update_control.txt : {}; the game starts with the local content", problem);
        return;
    }
    serverVersionCode = parsed->serverVersion;
    hotResUrl = parsed->baseUrl;
    hotResVersionUrl = hotResUrl + "/files.txt";
    engine::log::error("热更新地址:{}", hotResVersionUrl);
}

void CHotUpdate::InitHotUpdate() {
    if (needUpdateList.empty()) {
        HotUpdateFinish();
        return;
    }
    reportEvent("dot_4");
    OnHotUpdateOkBtnClick();
}

// Called directly by InitHotUpdate, so no tap is awaited. It resets the progress and the per-file
// flags for a new plan; a retry must not come through here, because it relies on the flags that
// are already set.
void CHotUpdate::OnHotUpdateOkBtnClick() {
    curState = HUS_正在热更新;
    curHotUpdateNum = 0;
    maxHotUpdateNum = static_cast<int32_t>(needUpdateList.size());
    fileWritten_.assign(needUpdateList.size(), 0);
    fileStaged_.assign(needUpdateList.size(), 0);
    completed_ = false;
    view_.sliderValue = 0;
    // The flags must be sized before this call, which marks the files that can be reused. The
    // space check follows it, so room freed by deleting stale files already counts as available.
    prepareStaging();
    if (!enoughDiskSpace()) return;
    startRoutine(StartDownLoad(0));
}

void CHotUpdate::prepareStaging() {
    // Files staged by an earlier start that was cut short are kept when the server still lists
    // them with the digest they have; everything else there is stale.
    try {
        engine::files::removeAll(DownloadingPath());  // partial bodies of a start that was cut short
    } catch (const std::exception& e) {
        engine::log::error("cannot clear the partial downloads: {}", e.what());
    }
    const std::string staging = StagingPath();
    if (!engine::files::isDirectory(staging)) return;
    // The keys are views into the strings of needUpdateList, so that list must not change while
    // the map is in use.
    std::unordered_map<std::string_view, size_t> planned;
    for (size_t i = 0; i < needUpdateList.size(); ++i) planned.emplace(needUpdateList[i], i);
    try {
        for (const auto& relative : engine::files::listFilesRecursive(staging)) {
            auto it = planned.find(relative);
            bool keep = false;
            if (it != planned.end()) {
                try {
                    keep = digestMatches(needUpdateDigests_[it->second], engine::md5HexOfFile(staging + relative));
                } catch (const std::exception&) {
                    keep = false;
                }
            }
            // Stale files have to go, not only be ignored: after an interrupted commit,
            // finishCommittedUpdate moves everything it finds in staging into the data folder.
            if (keep)
                fileStaged_[it->second] = 1;
            else
                engine::files::removeAll(staging + relative);
        }
    } catch (const std::exception& e) {
        engine::log::error("cannot reuse the staged downloads, they are fetched again: {}", e.what());
        engine::files::removeAll(staging);
        // The flags are cleared together with the folder. A flag left set would make StartDownLoad
        // count a file as written although it no longer exists.
        std::fill(fileStaged_.begin(), fileStaged_.end(), 0);
    }
}

// On a shortage this opens the storage panel itself, so a caller only has to stop when it gets
// false. A freeSpace function in the settings replaces the system query.
bool CHotUpdate::enoughDiskSpace() {
    const std::string data = StoragePaths::DataPath();
    std::optional<uint64_t> free;
    if (settings.freeSpace) {
        free = settings.freeSpace(data);
    } else {
        std::error_code error;
        auto space = std::filesystem::space(data, error);
        if (!error) free = space.available;
    }
    // Free space that cannot be determined does not block the update; a write that fails during
    // the download leads to the same storage panel. Exactly enough space is accepted.
    if (!free || *free >= static_cast<uint64_t>(std::max<int64_t>(hotResSize, 0))) return true;
    engine::log::error("the update needs {} bytes, {} are free below {}", hotResSize, *free, data);
    OpenPopPanel(static_cast<int32_t>(PopPanelType::NoDiskSpace));
    return false;
}

engine::Routine CHotUpdate::StartDownLoad(int32_t startIndex) {
    const std::string staging = StagingPath();
    const std::string downloading = DownloadingPath();
    const size_t count = needUpdateList.size();
    // Files not yet written, from startIndex on; with several downloads at a time a failure can
    // leave a gap before startIndex, which is fetched last.
    std::vector<size_t> order;
    // Limits the start to the list, so 0 and the list's length are both valid. For example, with
    // six files, 0, 2 and 4 already written and a start of 3, the order becomes 3, 5, 1.
    const size_t first = std::min(static_cast<size_t>(std::max(startIndex, 0)), count);
    for (size_t i = first; i < count; ++i)
        if (!fileWritten_[i]) order.push_back(i);
    for (size_t i = 0; i < first; ++i)
        if (!fileWritten_[i]) order.push_back(i);

    // The web layer keeps `parallelDownloads` transfers running and starts the next one the moment
    // one ends; this routine only collects, verifies, stages and counts, once a frame. Each body
    // goes straight to its file below DownloadingPath, never longer than its manifest line says.
    struct Sent {
        size_t index;
        std::shared_ptr<engine::WebRequest> request;
    };
    std::vector<Sent> sent;
    const engine::WebRequestQueue queue(settings.parallelDownloads);
    size_t next = 0;
    bool failed = false;
    bool storageFailed = false;  // the device, not the network: the storage prompt
    // Flag and counter change together, so curHotUpdateNum equals the number of flags set. The
    // slider target and the retry's start index both depend on that.
    auto written = [this](size_t i) {
        fileWritten_[i] = 1;
        ++curHotUpdateNum;
    };
    while (true) {
        // Refills the window up to kDownloadsAhead requests. The first failure stops the
        // refilling, so the outer loop then only drains what is still running and ends when sent
        // is empty.
        while (!failed && sent.size() < kDownloadsAhead && next < order.size()) {
            const size_t i = order[next++];
            const std::string& path = needUpdateList[i];
            // prepareStaging has already matched this file's digest, so it is counted without a
            // request and takes no place in the window.
            if (fileStaged_[i]) {
                written(i);
                continue;
            }
            const std::string bodyFile = downloading + path;
            try {
                engine::files::createDirectories(parentFolder(bodyFile));
            } catch (const std::exception& e) {
                engine::log::error("cannot stage {}: {}", path, e.what());
                failed = storageFailed = true;
                break;
            }
            engine::log::info("{}", path);
            // The time in the query makes the URL differ from earlier attempts, so a cache that
            // keys on the whole URL does not answer with an older copy of the file.
            const std::string url = hotResUrl + "/" + percentEncodePath(path) + "?" + std::to_string(nowMilliseconds());
            sent.push_back({i, startRequest(url, contentLimits(needUpdateSizes_[i]), &queue, bodyFile)});
        }
        if (sent.empty()) break;
        co_await engine::NextFrame{};
        for (size_t r = 0; r < sent.size();) {
            if (!sent[r].request->isDone()) {
                ++r;
                continue;
            }
            // The entry is moved out before it is erased, which keeps the request alive for the
            // checks below. The index is not advanced after an erase, because the next entry has
            // moved into the same position.
            Sent done = std::move(sent[r]);
            sent.erase(sent.begin() + static_cast<std::ptrdiff_t>(r));
            const std::string& path = needUpdateList[done.index];
            const auto& request = *done.request;
            if (!request.error().empty()) {
                // Sorts the failure for the panel shown at the end: a body file that could not be
                // written points to the device, anything else to the network. If both kinds occur
                // in one run, the storage panel wins.
                if (request.bodyFileFailed()) {
                    engine::log::error("cannot stage {}: {}", path, request.error());
                    storageFailed = true;
                } else if (request.tooLong()) {
                    engine::log::error("{}: {} (the manifest declares {})", path, request.error(),
                                       needUpdateSizes_[done.index]);
                } else {
                    engine::log::error("{}", request.error());
                }
                failed = true;
                continue;
            }
            const std::string bodyFile = downloading + path;
            try {
                // The digest is computed from the file on disk, so it covers the writing as well
                // as the transfer. A mismatch deletes the file and counts as a download error.
                const std::string actual = engine::md5HexOfFile(bodyFile);
                if (!digestMatches(needUpdateDigests_[done.index], actual)) {
                    engine::log::error("{}: the downloaded file's MD5 {} is not the manifest's {}", path, actual,
                                       needUpdateDigests_[done.index]);
                    engine::files::removeAll(bodyFile);
                    failed = true;
                    continue;
                }
                // Only a verified file enters staging, and it does so by a rename, so a kill
                // during a transfer leaves partial data in the downloading folder only. The file
                // is counted after the move has succeeded.
                moveInto(bodyFile, staging + path);
            } catch (const std::exception& e) {
                engine::log::error("cannot stage {}: {}", path, e.what());
                failed = storageFailed = true;
                continue;
            }
            written(done.index);
        }
        // After a failure the downloads still waiting for a place are dropped (the retry fetches
        // them with the failed one); those already running are collected as they finish.
        if (failed) std::erase_if(sent, [](const Sent& s) { return !s.request->isStarted(); });
    }
    if (failed) {
        OpenPopPanel(static_cast<int32_t>(storageFailed ? PopPanelType::NoDiskSpace : PopPanelType::DownloadError));
        co_return;
    }
    // The routine ends without completing the update. BindPanelData does that once the slider has
    // caught up with the file count.
    co_await engine::NextFrame{};
}

// Called from BindPanelData, so it runs inside a frame and not in a coroutine. The order is the
// commit record first, then the file moves, then the manifest and version.
void CHotUpdate::CompleteHotUpdate() {
    if (completed_) return;
    completed_ = true;
    const std::string data = StoragePaths::DataPath();
    const std::string staging = StagingPath();
    std::string manifest;
    for (const auto& line : serverFileInfos) manifest.append(line).push_back('\n');
    // Every file is staged and verified: from the moment this record is stored, a start that
    // finds it finishes this update (finishCommittedUpdate) instead of the files, the manifest
    // and the version disagreeing after a kill.
    try {
        engine::files::writeAtomic(CommitRecordPath(), serverVersionCode + "\n" + manifest);
    } catch (const std::exception& e) {
        engine::log::error("cannot store the new manifest and version, the update is repeated next start: {}",
                           e.what());
        // No file has been moved yet, so the old content is still whole and the game can start
        // with it. The staged files remain, and the next start reuses those whose digests still
        // match.
        HotUpdateFinish();
        return;
    }
    bool moved = true;
    for (size_t i = 0; i < needUpdateList.size(); ++i) {
        try {
            moveInto(staging + needUpdateList[i], data + needUpdateList[i]);
        } catch (const std::exception& e) {
            engine::log::error("cannot move {} into place: {}", needUpdateList[i], e.what());
            fileWritten_[i] = 0;
            fileStaged_[i] = 0;
            --curHotUpdateNum;
            moved = false;
        }
    }
    if (!moved) {
        // The missing files are fetched again by the retry; the manifest stays the old one.
        std::error_code ignored;
        std::filesystem::remove(CommitRecordPath(), ignored);
        completed_ = false;
        view_.setSliderValue(static_cast<float>(curHotUpdateNum));
        OpenPopPanel(static_cast<int32_t>(PopPanelType::DownloadError));
        return;
    }
    // The result is not needed here, as the files are already in place. If storing the manifest or
    // version fails, the commit record is still there and the next start stores them from it.
    storeManifestAndVersion(manifest, serverVersionCode);
    reportEvent("dot_5");
    HotUpdateFinish();
}

// Used by a normal completion and by the recovery at the next start. It returns false after
// logging, so neither caller has to handle an exception from it.
bool CHotUpdate::storeManifestAndVersion(const std::string& manifest, const std::string& version) {
    const std::string data = StoragePaths::DataPath();
    try {
        engine::files::writeAtomic(data + "files.txt", manifest);
        engine::files::writeAtomic(data + "version.txt", version);
        // The record is removed only after the manifest and the version are both stored. If it
        // went first, a kill in between could leave a new manifest beside the old version with
        // nothing to repair it.
        engine::files::removeAll(CommitRecordPath());
        engine::files::removeAll(StagingPath());
        engine::files::removeAll(DownloadingPath());
        return true;
    } catch (const std::exception& e) {
        engine::log::error("cannot store the new manifest and version, the update is repeated next start: {}",
                           e.what());
        return false;
    }
}

// Without a record this does nothing. With one, it completes the move that CompleteHotUpdate
// began, whatever point that had reached.
void CHotUpdate::finishCommittedUpdate() {
    const std::string record = CommitRecordPath();
    if (!engine::files::isFile(record)) return;
    const std::string data = StoragePaths::DataPath();
    const std::string staging = StagingPath();
    try {
        const std::string text = engine::files::readBytes(record);
        const size_t end = text.find('\n');
        if (end == std::string::npos) throw engine::FileError("the record " + record + " has no version line");
        // Files moved before the interruption are no longer in staging, so only the rest are
        // moved: after a kill at 2 of 5 files, the remaining 3. If the folder is already gone,
        // only the manifest and the version are left to store.
        if (engine::files::isDirectory(staging))
            for (const auto& relative : engine::files::listFilesRecursive(staging))
                moveInto(staging + relative, data + relative);
        if (storeManifestAndVersion(text.substr(end + 1), text.substr(0, end)))
            engine::log::info("finished storing the update to {}", text.substr(0, end));
    } catch (const std::exception& e) {
        // The files moved so far differ from the old manifest's digests, so the next update
        // check fetches them again: the content becomes consistent through a normal update.
        engine::log::error("cannot finish storing the interrupted update: {}", e.what());
        std::error_code ignored;
        std::filesystem::remove(record, ignored);
    }
}

// Ends the update whether content was installed, nothing was needed or a check failed. It only
// sets the state; the next BindPanelData call activates the game object.
void CHotUpdate::HotUpdateFinish() {
    curState = HUS_热更完毕;
    view_.progressBarVisible = false;
}

}  // namespace quillmoor
