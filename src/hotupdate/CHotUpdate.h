#pragma once
// The boot scene's hot-update component. Before its first frame it picks the game-name logo and
// starts the extraction of the packaged content (first start of an application version), which
// leads into the update check: the update-control file, the version rule, the manifest comparison
// and the downloads of the changed files. Every frame it renders the phase into its view (and the
// screen's widgets, when wired), and when the content is ready it activates the application object.
//
// Safeguards around those steps: manifest paths and download URLs are checked, every downloaded
// file is verified against the manifest's MD5 and kept in a staging folder until the whole update
// is there, several files download at a time, the free disk space is checked first, an optional
// Ed25519 signature guards the manifest, and an extraction counts as done only once every copy has
// succeeded.
#include "hotupdate/HotUpdateSettings.h"
#include "hotupdate/HotUpdateView.h"

#include "engine/base/FileCopies.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/web/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class CanvasScaler;
class Image;
class Slider;
class Text;
class Texture2D;
}  // namespace engine

namespace quillmoor {

class CHotUpdate final : public engine::Component {
    QM_COMPONENT(CHotUpdate)
public:
    enum HotUpdateState : int32_t {
        HUS_None = 0,
        HUS_解压资源 = 1,    // extracting the packaged content
        HUS_检测热更新 = 2,  // checking versions
        HUS_正在热更新 = 3,  // downloading
        HUS_热更完毕 = 4,    // finished; the game starts
    };

    CHotUpdate();
    ~CHotUpdate() override;

    // Screen references, wired by the boot scene (any may be left unset).
    engine::ObjectRef<engine::GameObject> CMainObj;
    engine::ObjectRef<engine::Slider> progressBar;
    engine::ObjectRef<engine::Text> progressTxt;
    engine::ObjectRef<engine::Text> tips;
    engine::ObjectRef<engine::GameObject> popPanel_root;
    engine::ObjectRef<engine::Text> popPanel_content;
    engine::ObjectRef<engine::Button> popPanel_btn1;
    engine::ObjectRef<engine::Image> img_gameName;
    std::vector<std::shared_ptr<engine::Texture2D>> gameNames;
    engine::ObjectRef<engine::CanvasScaler> canvasScaler;

    HotUpdateSettings settings;

    HotUpdateState curState = HUS_None;
    bool copyProDot_1 = false, copyProDot_2 = false, copyProDot_3 = false, copyProDot_4 = false,
         copyProDot_5 = false, copyProDot_6 = false, copyProDot_7 = false, copyProDot_8 = false,
         copyProDot_9 = false;

    // Extraction.
    std::vector<std::string> filesNeedToCopy;
    int32_t curCopyNum = 0;
    int32_t maxCopyNum = 0;
    int32_t copyStep = 15;  // packaged files read through web requests at the same time

    // Update check and download.
    std::string serverVersionCode;
    std::string hotResUrl;
    std::string hotResVersionUrl;
    std::vector<std::string> needUpdateList;
    int64_t hotResSize = 0;
    std::vector<std::string> serverFileInfos;
    int32_t curHotUpdateNum = 0;
    int32_t maxHotUpdateNum = 0;

    void CheckExtractResource();
    engine::Routine OnExtractResource();
    void CopyInfoFileFinished();
    void InitCopyData(int32_t copyNum);
    // Starts every copy: files on disk on the background worker, packaged content that is
    // reachable only as a URL through web requests, copyStep of them at a time.
    void CopyMultipleFiles();
    // Reads one packaged file through a web request of the queue and writes it.
    engine::Routine Copy1File(std::string infile, std::string outfile, engine::WebRequestQueue reads);
    // Counts the worker's copies as they finish, once a frame.
    engine::Routine ReportFileCopies(std::vector<engine::FileCopies::Copy> copies, int32_t refusedLines);
    void CopyFileFinished();
    void CopyFinished();

    engine::Routine CheckUpdate();
    void ResoveServerInfo(const std::string& info);
    void InitHotUpdate();
    void OnHotUpdateOkBtnClick();
    engine::Routine StartDownLoad(int32_t startIndex);
    // Moves the staged files into place, stores the manifest and version, and finishes; run once,
    // when the shown progress reaches the end.
    void CompleteHotUpdate();
    void HotUpdateFinish();

    void BindPanelData();
    void OpenPopPanel(int32_t type);
    void OnRetryClick();
    void OnStoreClick();

    const HotUpdateView& view() const { return view_; }
    // Folder inside DataPath where downloads wait until the whole update is there.
    static std::string StagingPath();
    // Folder inside DataPath where downloads are written while they arrive.
    static std::string DownloadingPath();
    // Written in DataPath once every file is staged, removed once the update is stored.
    static std::string CommitRecordPath();

protected:
    void start() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    // A GET on the update channel: its time limits, its size limit and the schemes its URL may
    // use. With a queue, the request waits there for a free place; with a body file, the body
    // goes there instead of into memory.
    struct RequestLimits {
        int timeoutSeconds = 0;
        std::uint64_t maxBytes = 0;
    };
    std::shared_ptr<engine::WebRequest> startRequest(const std::string& url, RequestLimits limits,
                                                     const engine::WebRequestQueue* queue = nullptr,
                                                     const std::string& bodyFile = {});
    // The update-control file, the manifest and its signature.
    RequestLimits controlLimits() const;
    RequestLimits contentLimits(int64_t declaredSize) const;
    // Finishes an update that was cut short while it was being stored: its commit record says
    // that every file was staged, so the rest is moved into place and the manifest and version
    // are written. Run before the local version is read.
    void finishCommittedUpdate();
    // The manifest and version of the update, then the record removed and staging cleared.
    bool storeManifestAndVersion(const std::string& manifest, const std::string& version);
    void reportEvent(const std::string& name);
    // Sends the extraction's percentage events that the copied share has reached.
    void reportCopyProgress();
    void pickLogo();
    void prepareStaging();
    bool enoughDiskSpace();
    void showPopPanel(PopPanelType type, std::string message);
    void applyToWidgets();

    HotUpdateView view_;
    bool contentIsUrl_ = false;
    bool copyFailed_ = false;
    std::vector<std::string> needUpdateDigests_;  // beside needUpdateList
    std::vector<int64_t> needUpdateSizes_;        // beside needUpdateList, as declared
    std::vector<char> fileWritten_;               // downloaded, verified and staged
    std::vector<char> fileStaged_;                // found staged and verified at the start
    bool completed_ = false;
    // What the shown progress text was made from.
    HotUpdateState textState_ = static_cast<HotUpdateState>(-1);
    float textFirst_ = 0, textSecond_ = 0;
};

}  // namespace quillmoor
