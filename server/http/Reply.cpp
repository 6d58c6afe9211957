/*
 * Builds the envelope for both outcomes; ok() keeps the default status 200, while failure() takes
 * its status from the caller.
 */
#include "server/http/Reply.h"

Reply Reply::ok(Json data) {
    Reply reply;
    reply.body = Json{{"success", true}, {"data", std::move(data)}};
    return reply;
}

Reply Reply::failure(int status, const char* error, std::string message) {
    Reply reply;
    reply.status = status;
    reply.body = Json{{"success", false}, {"error", error}, {"message", std::move(message)}};
    return reply;
}
