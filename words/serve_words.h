// The numbers and words a person meets in `matchup serve` beyond its texts: the port its address
// shows, which the command line, the server and the manual all give.
#pragma once

/// The loopback port without --port, as the printed address and the manual show it.
inline constexpr unsigned short DEFAULT_PORT = 8932;
