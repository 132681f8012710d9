#pragma once

namespace httplib {
class Server;
}
class SocialNetwork;

// The social network's pages and Graph API, beside the app's own API:
//   GET/POST /dialog/oauth         the consent page and its answer (code or access_denied)
//   POST     /oauth/access_token   a code and its PKCE verifier for a token
//   GET      /me?fields=...        the user behind a bearer token
//   GET      /me/picture           {"data":{"url":...}} with redirect=false, else the picture
//   GET      /pictures/<id>.png    a demo user's picture
//   GET/POST /dialog/share         the share page and its answer (post_id or access_denied)
//   GET/POST /dialog/apprequests   the invitation page and its answer (request or access_denied)
//   POST     /activities           the app's launch, counted
// Answers go back only to loopback redirect addresses.
void add_social_routes(httplib::Server& server, SocialNetwork& network);
