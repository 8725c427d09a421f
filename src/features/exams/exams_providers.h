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
// The exams screen's list (100 per request, the screen's group and type filters); it loads when
// first asked for.
ExamsController *examsController(AppContainer &c);

} // namespace dersova
