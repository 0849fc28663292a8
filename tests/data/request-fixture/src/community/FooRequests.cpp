// Allowed: a subsystem's layer sends through requests::send.
void foo() {
    requests::send({.name = "foo", .url = url, .params = requests::Params::Common}, {}, nullptr, {});
}
