// Allowed: a name that only holds "HTTP", and the request layer's names.
void LMRQuizViewController::fetchQuestionByHTTP() {
    requests::Operation sent = quizQuestions(this, {});
}
