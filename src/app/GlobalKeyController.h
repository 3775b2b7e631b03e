#pragma once

#include "DesktopIntegration.h"

#include <QByteArrayView>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <memory>

class IniFile;
class PhrasePicker;
class QCheckBox;
class QKeySequenceEdit;
class QLabel;

/**
 * The global key: it opens the picker over whatever program the user is in, and the phrase chosen
 * there is pasted into that program's window. Owns the desktop integration; its settings are the
 * keys Hotkey and Paste of the settings file and the matching rows of the settings page.
 */
class GlobalKeyController : public QObject
{
    Q_OBJECT

public:
    GlobalKeyController(std::unique_ptr<DesktopIntegration> integration, PhrasePicker *picker,
                        QObject *parent = nullptr);
    ~GlobalKeyController() override;

    static QKeySequence defaultKey() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space); }
    /** The key a settings value names in the toolkit's portable form; none unless it names one key. */
    static QKeySequence keyFromText(QByteArrayView text);

    /** Shows the settings in these controls and follows the user's changes made in them. */
    void attachSettingsPage(QKeySequenceEdit *keyEdit, QCheckBox *pasteBox, QLabel *message);
    /** Reads the key and whether to paste, defaults where missing, and takes the key from the desktop. */
    void readSettings(const IniFile &settings, QByteArrayView section);
    /** Throws LorvoError as IniFile::writeString() does. */
    void writeSettings(IniFile &settings, QByteArrayView section) const;

    QKeySequence key() const { return m_key; }

private:
    /** What the settings page says about the key: why it cannot be had, or nothing. */
    QString message() const;
    void setKey(const QKeySequence &key);
    void setPasting(bool paste);
    void hotKeyPressed(WId activeWindow);
    void keyEdited();
    void pickerChosen(Qt::KeyboardModifiers modifiers);
    void pickerDismissed(bool focusWentElsewhere);
    /** The window the global key opened the picker over, if it still waits for the focus; else 0. */
    WId takeReturnWindow();
    static bool isOwnWindow(WId window);

    std::unique_ptr<DesktopIntegration> m_integration;
    QPointer<PhrasePicker> m_picker;
    QPointer<QKeySequenceEdit> m_keyEdit;
    QPointer<QCheckBox> m_pasteBox;
    QPointer<QLabel> m_message;
    QKeySequence m_key;
    DesktopIntegration::Registration m_registration = DesktopIntegration::Registration::Ok;
    bool m_paste = true;
    WId m_returnWindow = 0;
};
