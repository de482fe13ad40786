#pragma once
// The process-wide source of trees: the folder tree files are read from and their format, and
// the trees loaded so far. A tree file is read once per agent type and shared by every agent
// that loads that name; a file that cannot be read or is refused is not kept, so a later load
// tries again. Main thread only.
#include "engine/bt/BehaviorTree.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine::bt {

class AgentType;

enum class TreeFormat { Xml };

class TreeLibrary {
public:
    static TreeLibrary& shared();

    // Tree names are relative paths below this folder ("" : relative to the working folder).
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }
    void setFormat(TreeFormat format) { format_ = format; }
    TreeFormat format() const { return format_; }

    // The file of a tree name: folder/name plus the format's extension (unless name has it).
    std::string pathOf(std::string_view name) const;

    // The tree `name` for agents of `type`; null when the name is empty or the file is missing,
    // malformed or names what the type does not have, after one error line naming the file
    // (and line and name).
    std::shared_ptr<const BehaviorTree> load(std::string_view name, const AgentType& type);

    // Forgets the loaded trees (agents keep theirs): the next loads read the files again.
    void clear() { trees_.clear(); }

private:
    std::string folder_;
    TreeFormat format_ = TreeFormat::Xml;
    std::map<std::pair<std::string, const AgentType*>, std::shared_ptr<const BehaviorTree>> trees_;
};

}  // namespace engine::bt
