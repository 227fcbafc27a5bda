/*
 * Turns a workspace title into an identifier suffix and into its upper-case form, viewing the
 * string's UTF-16 data in place instead of copying it first.
 */
#include "Kavrello/SidebarModel/WorkspaceTitleSlug.h"

#include "Common/Utf16Text.h"

#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"

namespace WorkspaceSidebar {

QString workspaceTitleSlug(const QString& title)
{
    const std::u16string_view text(reinterpret_cast<const char16_t*>(title.utf16()), size_t(title.size()));
    const std::vector<std::int32_t> bounds = Unicode::Graphemes::boundaries(text);
    QString slug;
    slug.reserve(title.size());
    // Each pair of neighbouring bounds encloses one cluster, hence the start at 1; fewer than two
    // bounds give an empty slug.
    for (size_t i = 1; i < bounds.size(); ++i) {
        const std::u16string_view cluster = text.substr(size_t(bounds[i - 1]), size_t(bounds[i] - bounds[i - 1]));
        const char32_t first = Unicode::firstScalar(cluster);
        // Only the first scalar decides, but the whole cluster is appended, so a letter keeps its
        // combining marks. "My app: v2" becomes "My-app--v2", the colon and the space giving one
        // dash each.
        if (Unicode::isLetter(first) || Unicode::isNumber(first) || first == U'-' || first == U'_')
            slug.append(QStringView(cluster.data(), qsizetype(cluster.size())));
        else
            slug.append(u'-');
    }
    return slug;
}

QString upperCasedTitle(const QString& title)
{
    // Full mapping can lengthen the text, as when "ß" becomes "SS", so the result may not match
    // the title index by index.
    const std::u16string upper = Unicode::toUpper(std::u16string_view(reinterpret_cast<const char16_t*>(title.utf16()), size_t(title.size())));
    return Common::qStringFromUtf16(upper);
}

} // namespace WorkspaceSidebar
