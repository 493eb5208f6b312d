// The names below -d's DIR that a run wrote, as a tree of their components.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessor {

// The names below DIR that this run wrote, as a tree of their components: a name written
// twice is told from one that puts a file where a directory went, or the reverse, in time
// linear in the name.
class WrittenTree {
public:
    enum class Found { New, Twice, Clash };
    Found look(std::string_view name) const {
        std::uint32_t at = 0;
        for (std::size_t from = 0;;) {
            const std::size_t slash = name.find('/', from);
            const std::string_view component = name.substr(from, slash == std::string_view::npos ? slash : slash - from);
            const auto it = nodes_[at].children.find(component);
            if (it == nodes_[at].children.end())
                return Found::New;
            at = it->second;
            if (slash == std::string_view::npos)
                return nodes_[at].file ? Found::Twice : Found::Clash;
            if (nodes_[at].file)
                return Found::Clash;
            from = slash + 1;
        }
    }
    void add(std::string_view name) {
        std::uint32_t at = 0;
        for (std::size_t from = 0;;) {
            const std::size_t slash = name.find('/', from);
            const std::string_view component = name.substr(from, slash == std::string_view::npos ? slash : slash - from);
            auto it = nodes_[at].children.find(component);
            if (it == nodes_[at].children.end()) {
                const auto next = static_cast<std::uint32_t>(nodes_.size());
                nodes_[at].children.emplace(std::string(component), next);
                nodes_.emplace_back();
                at = next;
            } else {
                at = it->second;
            }
            if (slash == std::string_view::npos) {
                nodes_[at].file = true;
                return;
            }
            from = slash + 1;
        }
    }
    void clear() { nodes_.assign(1, Node{}); }

private:
    struct Node {
        std::map<std::string, std::uint32_t, std::less<>> children;
        bool file = false;
    };
    std::vector<Node> nodes_ = std::vector<Node>(1); // held flat: no recursion to free a deep tree
};

} // namespace tessor
