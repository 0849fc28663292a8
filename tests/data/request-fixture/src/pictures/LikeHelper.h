// Breaks the rule: hands its callers the transport's operation.
static HTTPOperationPtr postLike(const AlbumId& id);
