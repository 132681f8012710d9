#pragma once

namespace httplib {
class Server;
}

// Drops the Range of every request but a GET of a media file: anything else is
// answered whole, as if it had none.
void add_range_scope(httplib::Server& server);
