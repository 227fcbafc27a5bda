#pragma once

#include <QObject>

namespace Settings {
class SettingsStore;
}

namespace EditorUI {

// The editor's font size: the one owner of "tolva.editor.fontSize" and of the editor's metrics.
// Sizes are pixels, always within 8 to 24. Main thread.
class EditorFontSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)
public:
    static constexpr double defaultFontSize = 11;
    static constexpr double minimumFontSize = 8;
    static constexpr double maximumFontSize = 24;

    // The process's settings over the application's settings store, made on first use; the
    // application makes it at start-up, before the first editor view.
    static EditorFontSettings& shared();

    // Reads the stored size (missing, zero or negative: 11; else clamped) and applies it to the
    // editor's metrics; writes nothing and sends nothing.
    explicit EditorFontSettings(Settings::SettingsStore& store, QObject* parent = nullptr);

    double size() const { return size_; }

    // Clamps the size; when that changes it, updates the metrics, then the size (sizeChanged), then
    // stores it, then sends sizeDidChange(old, new).
    void setSize(double size);
    void adjustSize(double delta) { setSize(size_ + delta); }
    void resetSize() { setSize(defaultFontSize); }
    // Takes over a size another writer stored; a stored size of zero or less changes nothing.
    void reloadFromDefaults();

Q_SIGNALS:
    void sizeChanged(double size);
    void sizeDidChange(double oldSize, double newSize);

private:
    double storedSize() const;

    Settings::SettingsStore& store_;
    double size_;
};

} // namespace EditorUI
