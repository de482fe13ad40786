#pragma once
// A text label: its string laid out by the text generator in its rectangle and drawn from the
// font's glyph atlas. The generator works in pixels (units x the canvas scale factor, so glyphs
// are crisp on screen); the mesh is in the label's units. Fonts are shared by path.
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerationSettings.h"
#include "engine/ui/text/TextGenerator.h"

#include <memory>
#include <string>

namespace engine {

class Text : public Graphic {
    QM_COMPONENT(Text)
public:
    // The glyph atlas is shared by every label of the font, so labels are checked for its
    // growth every frame.
    Text() { pollNeedsRebuild(); }
    const std::string& text() const { return text_; }
    void setText(std::string text);

    // The font given (null when none was: the text is then drawn in the default font).
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    // The path the font was loaded from (template field); loads through the shared font cache.
    const std::string& fontPath() const { return fontPath_; }
    void setFontPath(std::string path);

    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s);
    bool supportRichText() const { return richText_; }
    void setSupportRichText(bool on);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalWrapMode m);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s);

    // Generation settings for a rectangle of that size, as configured on the label.
    TextGenerationSettings generationSettings(Vector2 extents) const;
    // Pixels per unit of the canvas the label is drawn on.
    float pixelsPerUnit() const;
    // The generator of the last mesh build (and of preferred-size queries).
    TextGenerator& cachedTextGenerator() { return generator_; }

    std::shared_ptr<Texture2D> mainTexture() const override;
    Vector2 preferredSize() const override;

protected:
    void onPopulateMesh(VertexHelper& vh) override;
    bool needsRebuild() const override;

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    const std::shared_ptr<Font>& drawnFont() const;
    std::string fontPath_;
    int fontSize_ = 14;
    float lineSpacing_ = 1;
    bool richText_ = true;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextGenerator generator_;
    mutable TextGenerator measurer_;
    int builtAtlasWidth_ = 0, builtAtlasHeight_ = 0;
};

}  // namespace engine
