// The built-in model Corvane: native table, dispatcher and check harness live here.
namespace corvane {}
