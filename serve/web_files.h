// The files of serve/web/ as the program carries them: made into constants at build time
// (cmake/embed_file.cmake), so that serving them reads nothing from disk. The page of a route is
// a real file there, read, tested and changed as one.
#pragma once

#include <string_view>

extern const std::string_view WEB_APP_HTML;  ///< the app, at "/"
extern const std::string_view WEB_APP_CSS;
extern const std::string_view WEB_APP_JS;
extern const std::string_view WEB_EVENTS_JS;      ///< the event stream, followed by both pages
extern const std::string_view WEB_SESSION_JS;     ///< the app's sessions and dates
extern const std::string_view WEB_STREAMING_JS;   ///< the app's streaming panel
extern const std::string_view WEB_RIVAL_NOTE_JS;  ///< the app's rival field and note
extern const std::string_view WEB_OVERLAY_HTML;   ///< the overlay, at "/overlay"
extern const std::string_view WEB_OVERLAY_CSS;
extern const std::string_view WEB_OVERLAY_JS;
extern const std::string_view WEB_PHONE_HTML;  ///< the phone's page under --lan, at "/phone"
extern const std::string_view WEB_PHONE_CSS;
extern const std::string_view WEB_PHONE_JS;
extern const std::string_view WEB_LAN_JS;        ///< what the app shows of --lan
extern const std::string_view WEB_PRESS_KEY_JS;  ///< the key of each press, for both pages
extern const std::string_view WEB_ONE_PRESS_JS;  ///< one record a press, for both pages
