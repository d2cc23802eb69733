/*
 * Sorts the command line, in one pass from left to right, into session arguments, Qt options to
 * step over and the switches that decide how the program starts. A help, version or unknown option
 * ends the pass at once, so nothing after it is looked at. Qt options are recognised from a table
 * whose flag also tells the parser whether the next argument is a value to skip. The two text
 * functions only build strings; showing them is left to the caller.
 */
#include "app/ProgramOptions.h"

#include "app/Version.h"

#include <array>

namespace {

struct TQtOption {
    const char* Name;
    // True when the value may stand as the next argument. A wrong flag either turns that value
    // into a session argument or swallows the argument that follows.
    bool TakesValue;
};

// The options QGuiApplication and QApplication take out of the command line.
constexpr std::array kQtOptions{
    TQtOption{"platform", true},     TQtOption{"platformpluginpath", true},
    TQtOption{"platformtheme", true}, TQtOption{"plugin", true},
    TQtOption{"qwindowgeometry", true}, TQtOption{"geometry", true},
    TQtOption{"qwindowicon", true},  TQtOption{"icon", true},
    TQtOption{"qwindowtitle", true}, TQtOption{"title", true},
    TQtOption{"display", true},      TQtOption{"name", true},
    TQtOption{"session", true},      TQtOption{"style", true},
    TQtOption{"stylesheet", true},   TQtOption{"qmljsdebugger", false},
    TQtOption{"reverse", false},     TQtOption{"widgetcount", false},
    TQtOption{"nograb", false},      TQtOption{"dograb", false},
    TQtOption{"sync", false},        TQtOption{"visual", true},
    TQtOption{"ncols", true},        TQtOption{"cmap", false},
};

// The Qt option an argument names, or null. Qt accepts one or two dashes and
// "-name=value".
const TQtOption* QtOption(const QString& argument, bool& valueAttached)
{
    // For "--style=fusion" two dashes go, the "=" is found at 5 and the name becomes "style". Only
    // the first "=" counts, so a value may contain more of them.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    valueAttached = equals >= 0;
    if (valueAttached)
        name.truncate(equals);
    for (const TQtOption& option : kQtOptions) {
        if (name == QLatin1String(option.Name))
            return &option;
    }
    return nullptr;
}

bool IsOption(const QString& argument)
{
    // A lone "-" and an empty argument are not options and so join the session arguments.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

} // namespace

TProgramOptions ParseProgramOptions(const QStringList& arguments)
{
    TProgramOptions result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Must be tested before IsOption, which "--" would also pass, ending as an unknown option.
        // A second "--" further on is kept as a session argument.
        if (argument == QLatin1String("--")) {
            result.SessionArguments += arguments.mid(i + 1);
            break;
        }
        if (!IsOption(argument)) {
            result.SessionArguments += argument;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.Action = TStartAction::Help;
            return result;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            result.Action = TStartAction::Version;
            return result;
        }
        bool valueAttached = false;
        if (const TQtOption* option = QtOption(argument, valueAttached)) {
            // With "-style", "fusion", "lab" the index moves past "fusion" here and the loop goes
            // on at "lab"; "-style=fusion" takes up one argument only. When the value is missing
            // at the end, the index passes the size and the loop simply ends.
            if (option->TakesValue && !valueAttached)
                ++i;
            continue;
        }
        result.Action = TStartAction::Refuse;
        result.Error = QStringLiteral("unknown option '%1' (see zandrel --help)").arg(argument);
        return result;
    }
    return result;
}

QString UsageText(const QString& iniPath)
{
    return QStringLiteral(
               "Usage: zandrel [OPTION]... [--] [SESSION]\n"
               "A terminal for two serial lines side by side.\n"
               "\n"
               "SESSION names the stored session applied at start (all arguments joined\n"
               "by blanks; a folder and an extension are dropped). Without one, the\n"
               "session \"noname\" is used. Arguments after \"--\" always belong to it.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this text and exit\n"
               "  -V, --version  show the version and exit\n"
               "Qt's own options (-platform, -style, -display...) are accepted too.\n"
               "\n"
               "Session file: %1\n")
        .arg(iniPath);
}

QString VersionText()
{
    return QStringLiteral("zandrel %1\n").arg(QLatin1String(kZandrelVersion));
}
