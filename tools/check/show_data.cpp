#include "show_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// A value of the script's data: the subset of JavaScript literals the
// player's data is written in.
struct Value {
    enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;

    const Value* Member(std::string_view key) const {
        for (const auto& [name, value] : members)
            if (name == key) return &value;
        return nullptr;
    }
};

// Deep enough for slides > media > one video; a script that nests deeper is
// no player's data.
constexpr int kMaxDepth = 8;

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<Value> Read(int depth) {
        SkipBlanks();
        if (depth > kMaxDepth || at_ >= text_.size()) return std::nullopt;
        const char c = text_[at_];
        if (c == '[') return ReadArray(depth);
        if (c == '{') return ReadObject(depth);
        if (c == '"' || c == '\'') {
            Value value;
            value.kind = Value::Kind::String;
            if (!ReadString(value.text)) return std::nullopt;
            return value;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber();
        for (const auto& [word, kind, truth] : {std::tuple("true", Value::Kind::Boolean, true),
                                                std::tuple("false", Value::Kind::Boolean, false),
                                                std::tuple("null", Value::Kind::Null, false)}) {
            if (text_.substr(at_, std::string_view(word).size()) == word) {
                at_ += std::string_view(word).size();
                Value value;
                value.kind = kind;
                value.number = truth ? 1 : 0;
                return value;
            }
        }
        return std::nullopt;
    }

  private:
    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    bool Take(char c) {
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    static void AppendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    std::optional<unsigned> Hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return value;
    }

    bool ReadString(std::string& out) {
        const char quote = text_[at_++];
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == quote) return true;
            if (c == '\n') return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'u': {
                    std::optional<unsigned> unit = Hex4();
                    if (!unit) return false;
                    char32_t c32 = *unit;
                    if (*unit >= 0xD800 && *unit < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                        at_ += 2;
                        const std::optional<unsigned> low = Hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
                        c32 = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    AppendUtf8(out, c32);
                    break;
                }
                default:
                    out += escaped;
            }
        }
        return false;
    }

    std::optional<Value> ReadNumber() {
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               std::string_view("+-.0123456789eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        const std::string number(text_.substr(start, at_ - start));
        char* end = nullptr;
        const double parsed = std::strtod(number.c_str(), &end);
        if (end != number.c_str() + number.size() || !std::isfinite(parsed)) return std::nullopt;
        Value value;
        value.kind = Value::Kind::Number;
        value.number = parsed;
        return value;
    }

    std::optional<Value> ReadArray(int depth) {
        ++at_;
        Value value;
        value.kind = Value::Kind::Array;
        if (Take(']')) return value;
        for (;;) {
            std::optional<Value> item = Read(depth + 1);
            if (!item) return std::nullopt;
            value.items.push_back(std::move(*item));
            if (Take(']')) return value;
            if (!Take(',')) return std::nullopt;
        }
    }

    std::optional<Value> ReadObject(int depth) {
        ++at_;
        Value value;
        value.kind = Value::Kind::Object;
        if (Take('}')) return value;
        for (;;) {
            SkipBlanks();
            std::string key;
            if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) {
                if (!ReadString(key)) return std::nullopt;
            } else {
                while (at_ < text_.size() &&
                       (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                    key += text_[at_++];
            }
            if (key.empty() || !Take(':')) return std::nullopt;
            std::optional<Value> member = Read(depth + 1);
            if (!member) return std::nullopt;
            value.members.emplace_back(std::move(key), std::move(*member));
            if (Take('}')) return value;
            if (!Take(',')) return std::nullopt;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The script writes every file name as a relative URL, percent-encoded.
std::string UrlDecoded(std::string_view url) {
    std::string decoded;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
            i += 2;
        } else {
            decoded += url[i];
        }
    }
    return decoded;
}

std::string TextOf(const Value* value) {
    return value != nullptr && value->kind == Value::Kind::String ? value->text : std::string();
}

int MsOf(const Value* value) {
    if (value == nullptr || value->kind != Value::Kind::Number || value->number < 0) return 0;
    return static_cast<int>(std::lround(std::min(value->number, 1e9)));
}

}  // namespace

ShowData ReadShowData(std::string_view script) {
    ShowData data;
    constexpr std::string_view kStart = "var g_slides = ";
    std::size_t at = script.find(kStart);
    while (at != std::string_view::npos && at > 0 && script[at - 1] != '\n')
        at = script.find(kStart, at + 1);
    if (at == std::string_view::npos) return data;
    data.Present = true;
    Reader reader(script.substr(at + kStart.size()));
    const std::optional<Value> slides = reader.Read(0);
    if (!slides || slides->kind != Value::Kind::Array) return data;
    for (const Value& item : slides->items) {
        if (item.kind != Value::Kind::Object) return data;
        ShowSlide slide;
        slide.Picture = UrlDecoded(TextOf(item.Member("picture")));
        slide.Ms = MsOf(item.Member("ms"));
        if (const Value* transition = item.Member("transition");
            transition != nullptr && transition->kind == Value::Kind::Object) {
            slide.TransitionType = TextOf(transition->Member("type"));
            slide.TransitionDirection = TextOf(transition->Member("direction"));
            slide.TransitionMs = MsOf(transition->Member("ms"));
        }
        if (const Value* media = item.Member("media");
            media != nullptr && media->kind == Value::Kind::Array) {
            for (const Value& video : media->items) {
                if (video.kind != Value::Kind::Object) return data;
                slide.Videos.push_back({UrlDecoded(TextOf(video.Member("file"))),
                                        TextOf(video.Member("type")), MsOf(video.Member("ms"))});
            }
        }
        if (const Value* layers = item.Member("layers");
            layers != nullptr && layers->kind == Value::Kind::Array) {
            for (const Value& layer : layers->items) {
                if (layer.kind != Value::Kind::Object) return data;
                slide.Layers.push_back(UrlDecoded(TextOf(layer.Member("picture"))));
            }
        }
        if (const Value* builds = item.Member("builds");
            builds != nullptr && builds->kind == Value::Kind::Array) {
            for (const Value& build : builds->items) {
                if (build.kind != Value::Kind::Object) return data;
                ++slide.BuildEffects;
                // Step 0 starts with the slide: no click waits for it.
                slide.BuildSteps = std::max(slide.BuildSteps, MsOf(build.Member("step")));
                const std::string kind = TextOf(build.Member("kind"));
                if (!kind.empty() && std::find(slide.BuildKinds.begin(), slide.BuildKinds.end(),
                                               kind) == slide.BuildKinds.end())
                    slide.BuildKinds.push_back(kind);
            }
        }
        data.Slides.push_back(std::move(slide));
    }
    data.Readable = true;
    constexpr std::string_view kNotes = "\nvar g_notes = ";
    if (const std::size_t notes = script.find(kNotes); notes != std::string_view::npos) {
        Reader notesReader(script.substr(notes + kNotes.size()));
        if (const std::optional<Value> lines = notesReader.Read(0);
            lines && lines->kind == Value::Kind::Array)
            for (const Value& line : lines->items) data.Notes.push_back(TextOf(&line));
    }
    return data;
}
