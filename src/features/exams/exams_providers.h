#pragma once
// The exams providers of the service container.
#include "core/lists/list_controller.h"
#include "domain/entities/exam.h"

namespace dersova {

class AppContainer;
class ExamsApi;
class ExamsRepository;

using ExamsController = ListController<Exam, ExamsQuery>;

ExamsApi *examsApi(AppContainer &c);
ExamsRepository *examsRepository(AppContainer &c);
// A new list for an exams screen (100 per request, the screen's group and type filters), already
// loading. Each screen owns its own: it starts unfiltered, and nothing of it outlives the screen
// (so the next user after a sign-out never sees the last one's exams).
ExamsController *newExamsController(AppContainer &c, QObject *parent = nullptr);

} // namespace dersova
